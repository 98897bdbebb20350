mv_add_test(NAME test_gfx_layout SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gfx/layout_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/demo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/spawn_memory_test.cpp
  LIBS mv_engine)
