list(APPEND ZANTU_ENGINE_SOURCES record/RetroRecorder.cpp)
