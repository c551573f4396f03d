list(APPEND ZANTU_ENGINE_SOURCES RetroRecorder.cpp)
