mv_add_test(NAME test_gfx_scene SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/gfx/contacts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/anim_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gfx/ui_test.cpp
  LIBS mv_engine)
