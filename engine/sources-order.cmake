# engine sources of the processing order, channel registration, deferred
# deletion and ring-outs, delay compensation and the audio worker pool
# (paths relative to engine/).
list(APPEND ZANTU_ENGINE_SOURCES
    ChannelWaves.cpp
    DeferredDeletion.cpp
    DelayCompensation.cpp
    EngineStructure.cpp
    ProcessingOrder.cpp
    WorkerPool.cpp)
