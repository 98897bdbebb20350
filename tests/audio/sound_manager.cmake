mv_add_test(NAME test_sound_manager SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundManagerTest.cpp LIBS mv_game)
add_dependencies(test_sound_manager mv_sounds)
