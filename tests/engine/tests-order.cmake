# engine_order_tests: processing order, channel registration, deferred
# deletion and ring-outs, delay compensation and the audio worker pool
# (paths relative to tests/engine).
zantu_add_test(engine_order_tests
    SOURCES
        order/DeferredDeletionTest.cpp
        order/DelayCompensationTest.cpp
        order/EngineOrderTest.cpp
        order/PreciseWaitTest.cpp
        order/ProcessingOrderTest.cpp
        order/WorkerCountPolicyTest.cpp
        order/WorkerPoolTest.cpp
    LINK zantu_engine zantu_testkit)
