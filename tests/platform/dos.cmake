# Drives and files, DEVICES.DAT, printer ports, fault injection.
orx_add_tests(dos_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/dosfs_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer_test.cpp
  LIBS orx_platform)
