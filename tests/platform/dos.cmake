# Drives and files, DEVICES.DAT, printer ports, fault injection.
orx_add_tests(dos_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/dosfs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer_test.cpp
  LIBS orx_platform)

# A libFuzzer target for DEVICES.DAT (clang only).
if(ORX_FUZZ)
  # The parser is compiled into the target itself, so it is instrumented.
  add_executable(devices_fuzz ${CMAKE_CURRENT_LIST_DIR}/devices_fuzz.cpp
                              ${CMAKE_SOURCE_DIR}/platform/devices.cpp)
  target_compile_options(devices_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(devices_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
