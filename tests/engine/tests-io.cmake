# engine_io_tests: the cross-device FIFO with its resampler and the tempo
# analysis (paths relative to tests/engine).
zantu_add_test(engine_io_tests
    SOURCES
        io/CrossDeviceFifoTest.cpp
        io/ResamplerTest.cpp
        io/TempoAnalysisTest.cpp
    LINK zantu_engine zantu_testkit)
