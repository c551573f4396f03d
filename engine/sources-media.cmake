# engine sources of the pad voices, the media input, the record-source codes
# and the recording, room, scene-fade, router and monitor steps (paths
# relative to engine/).
list(APPEND ZANTU_ENGINE_SOURCES
    media/EngineMediaServices.cpp
    media/MediaInput.cpp
    media/PadVoices.cpp
    media/RecordSourceCodes.cpp
    media/SamplePads.cpp)
