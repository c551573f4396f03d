# engine_tests: the processing core (routing ids, lock and dropouts, beat
# clock, callback and channel stages, insert run).
zantu_add_test(engine_tests
    SOURCES
        core/BeatClockTest.cpp
        core/CallbackAllocationTest.cpp
        core/ChannelFilterTest.cpp
        core/ChannelPathTest.cpp
        core/EngineLifecycleTest.cpp
        core/EngineLockTest.cpp
        core/InsertRunTest.cpp
        core/InstrumentOutputsTest.cpp
        core/RandomMixerTest.cpp
        core/RoomAndCaptureInputTest.cpp
        core/RoutingIdsTest.cpp
        core/EngineRenderTest.cpp
        ${CMAKE_SOURCE_DIR}/tools/engine_render/BenchOptions.cpp
        ${CMAKE_SOURCE_DIR}/tools/engine_render/EngineRenderer.cpp
    LINK zantu_engine zantu_effects_metering zantu_testkit)
