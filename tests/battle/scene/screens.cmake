# The battle panel and its popups drawn in the three languages, for looking at them.
mv_add_test(NAME test_battle_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/BattleScreensTest.cpp LIBS mv_test_support)
