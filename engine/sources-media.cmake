# engine sources of the pad voices, the media input, the record-source codes
# and the recording, room, scene-fade, router and monitor steps (paths
# relative to engine/).
list(APPEND ZANTU_ENGINE_SOURCES
    EngineMediaServices.cpp
    MediaInput.cpp
    PadVoices.cpp
    RecordSourceCodes.cpp
    SamplePads.cpp)
