mv_add_test(NAME test_save_codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveCodecTest.cpp LIBS mv_game)
