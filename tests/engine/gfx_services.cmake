mv_add_test(NAME test_gfx_services SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/services_test.cpp LIBS mv_engine)
mv_add_test(NAME test_gfx_headless SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/headless_test.cpp LIBS mv_engine)
