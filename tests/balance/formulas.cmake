mv_add_test(NAME test_balance_formulas SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormulasTest.cpp LIBS mv_test_support)
mv_add_test(NAME test_balance_bonuses SOURCES ${CMAKE_CURRENT_LIST_DIR}/BonusesTest.cpp LIBS mv_test_support)
mv_add_test(NAME test_balance_money SOURCES ${CMAKE_CURRENT_LIST_DIR}/MoneyManagerTest.cpp LIBS mv_game)
