# Processing core of the engine: data model, routing ids, lock and dropout
# log, beat clock, the callback and the channel stages.
list(APPEND ZANTU_ENGINE_SOURCES
    AudioEngine.cpp
    ChannelChain.cpp
    ChannelInputStage.cpp
    EngineChannel.cpp
    FaderStage.cpp
    InsertRun.cpp
    OfflineAudioDevice.cpp
    OutputStage.cpp
    RoomAndCaptureInput.cpp
    RoutingIds.cpp)
