mv_add_test(NAME test_balance_csv SOURCES ${CMAKE_CURRENT_LIST_DIR}/CSVReaderTest.cpp LIBS mv_game)
