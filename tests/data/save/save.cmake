mv_add_test(NAME test_save_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveLoadTest.cpp LIBS mv_test_support)
mv_add_test(NAME test_catchup SOURCES ${CMAKE_CURRENT_LIST_DIR}/CatchUpTest.cpp LIBS mv_test_support)
mv_add_test(NAME test_save_command SOURCES ${CMAKE_CURRENT_LIST_DIR}/SaveCommandTest.cpp LIBS mv_game)
