# Engine core: scene graph, lifecycle, routines, tweens, store, assets, time, random, app loop.
file(GLOB MV_ENGINE_CORE_TESTS CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/core/*.cpp")
mv_add_test(NAME test_engine_core SOURCES ${MV_ENGINE_CORE_TESTS} LIBS mv_engine_core)
