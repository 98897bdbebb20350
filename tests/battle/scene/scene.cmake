# The battle scene: its HUD, buttons, back key and the popups that pause and end a battle.
mv_add_test(NAME test_battle_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneGameTest.cpp LIBS mv_test_support)
