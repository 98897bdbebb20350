mv_add_test(NAME test_balance_level SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelTableTest.cpp LIBS mv_game)
