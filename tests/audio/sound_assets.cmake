mv_add_test(NAME test_sound_assets SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoundAssetsTest.cpp LIBS mv_soundgen)
add_dependencies(test_sound_assets mv_sounds)
