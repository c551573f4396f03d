# Processing core of the engine: data model, routing ids, lock and dropout
# log, beat clock, the callback and the channel stages.
list(APPEND ZANTU_ENGINE_SOURCES
    core/AudioEngine.cpp
    core/ChannelChain.cpp
    core/ChannelInputStage.cpp
    core/EngineChannel.cpp
    core/FaderStage.cpp
    core/InsertRun.cpp
    core/OfflineAudioDevice.cpp
    core/OutputStage.cpp
    core/RoomAndCaptureInput.cpp
    core/RoutingIds.cpp)
