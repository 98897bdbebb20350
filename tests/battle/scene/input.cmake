# The battle input: taps and holds into shots, the background catch-up of the battle timers.
mv_add_test(NAME test_battle_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/InputManagerTest.cpp LIBS mv_test_support)
