mv_add_test(NAME test_soundgen SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundgenTest.cpp LIBS mv_soundgen)
