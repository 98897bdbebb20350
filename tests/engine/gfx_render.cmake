mv_add_test(NAME test_gfx_render SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gfx/render_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/text_test.cpp
  LIBS mv_engine)
