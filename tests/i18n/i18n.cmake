mv_add_test(NAME test_i18n SOURCES ${CMAKE_CURRENT_LIST_DIR}/I18NManagerTest.cpp LIBS mv_game)
mv_add_test(NAME test_i18n_keys SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalTableTest.cpp LIBS mv_game)
