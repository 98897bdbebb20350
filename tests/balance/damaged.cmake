mv_add_test(NAME test_balance_damaged SOURCES ${CMAKE_CURRENT_LIST_DIR}/DamagedRecordTest.cpp LIBS mv_test_support)
