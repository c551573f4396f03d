# engine sources of the processing order, channel registration, deferred
# deletion and ring-outs, delay compensation and the audio worker pool
# (paths relative to engine/).
list(APPEND ZANTU_ENGINE_SOURCES
    order/ChannelWaves.cpp
    order/DeferredDeletion.cpp
    order/DelayCompensation.cpp
    order/EngineStructure.cpp
    order/ProcessingOrder.cpp
    order/WorkerCountPolicy.cpp
    order/WorkerPool.cpp)
