mv_add_test(NAME test_gfx_alloc SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/alloc_test.cpp LIBS mv_engine)
