# Interop with the runtime's BinaryFormatter: the harness is built from SaveHarness.cs and the record class
# that nrbf_tool generates from the field table, so the two sides never drift.
find_program(MV_MONO_BIN mono)
find_program(MV_MCS_BIN mcs)
set(MV_SAVE_HARNESS_DIR "${CMAKE_BINARY_DIR}/tests/data/save/interop")
set(MV_SAVE_HARNESS "${MV_SAVE_HARNESS_DIR}/SaveHarness.exe")
if(MV_MCS_BIN AND TARGET nrbf_tool)
  add_custom_command(
    OUTPUT "${MV_SAVE_HARNESS_DIR}/GameData.cs"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${MV_SAVE_HARNESS_DIR}"
    COMMAND nrbf_tool csharp "${MV_SAVE_HARNESS_DIR}/GameData.cs"
    DEPENDS nrbf_tool
    COMMENT "Generating the interop record class")
  add_custom_command(
    OUTPUT "${MV_SAVE_HARNESS}"
    COMMAND ${MV_MCS_BIN} -nologo -warn:0 -out:${MV_SAVE_HARNESS}
            "${CMAKE_CURRENT_LIST_DIR}/interop/SaveHarness.cs" "${MV_SAVE_HARNESS_DIR}/GameData.cs"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/interop/SaveHarness.cs" "${MV_SAVE_HARNESS_DIR}/GameData.cs"
    COMMENT "Building the interop harness")
  add_custom_target(save_interop_harness ALL DEPENDS "${MV_SAVE_HARNESS}")
endif()
if(NOT MV_MONO_BIN)
  set(MV_MONO_BIN "mono-not-found")
endif()
mv_add_test(NAME test_save_interop SOURCES ${CMAKE_CURRENT_LIST_DIR}/InteropTest.cpp LIBS mv_game)
target_compile_definitions(test_save_interop PRIVATE MV_MONO="${MV_MONO_BIN}" MV_SAVE_HARNESS="${MV_SAVE_HARNESS}")
if(TARGET save_interop_harness)
  add_dependencies(test_save_interop save_interop_harness)
endif()
