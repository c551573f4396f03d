# engine_media_tests: pad voices and pad capture, media input, the
# record-source codes, room bridge, scene fade, recording taps, the
# output-router feed and the monitor tempo (paths relative to tests/engine).
zantu_add_test(engine_media_tests
    SOURCES
        media/MediaInputTest.cpp
        media/PadVoicesTest.cpp
        media/RecordingAndRoomTest.cpp
        media/RecordSourceCodesTest.cpp
    LINK zantu_engine zantu_testkit)
