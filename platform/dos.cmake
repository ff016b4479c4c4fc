# DOS drives and files, DEVICES.DAT, printer ports, fault injection.
target_sources(orx_platform PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/dosfs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dosfs_stream.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dosfs_find.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/devices.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/printer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/faults.cpp)
