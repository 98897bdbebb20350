mv_add_test(NAME test_gfx_services SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx/services_test.cpp LIBS mv_engine)
