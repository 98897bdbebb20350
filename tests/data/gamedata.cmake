mv_add_test(NAME test_gamedata
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/GameDataTest.cpp ${CMAKE_CURRENT_LIST_DIR}/GameDataExpected.cpp
          ${CMAKE_CURRENT_LIST_DIR}/GameDefTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DataManagerTest.cpp
  LIBS mv_game)
