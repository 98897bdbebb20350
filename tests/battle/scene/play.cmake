# Whole battles played headlessly from the game's start: scripted fingers, outcomes read from the record.
mv_add_test(NAME test_battle_play SOURCES ${CMAKE_CURRENT_LIST_DIR}/BattlePlayTest.cpp LIBS mv_test_support)
