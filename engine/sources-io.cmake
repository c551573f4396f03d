# engine sources of the cross-device audio paths and the tempo analysis
# (paths relative to engine/).
list(APPEND ZANTU_ENGINE_SOURCES
    io/CrossDeviceFifo.cpp
    io/Resampler.cpp
    io/TempoAnalysis.cpp)
