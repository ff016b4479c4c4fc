# The demo data set: tools/make_demo reads demo/*.txt and writes the set
# into build/demo-data/ through the program's own master-file routines, as
# part of the default build (tools/prepare-run.sh lays it over a fresh copy
# of data/).  The set is made afresh in a scratch directory and moved into
# place only when it is complete.
add_library(orx_demo_data STATIC
  ${CMAKE_CURRENT_LIST_DIR}/demo_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_set.cpp)
target_link_libraries(orx_demo_data PUBLIC orx_portfolio)

add_executable(make_demo ${CMAKE_CURRENT_LIST_DIR}/make_demo.cpp)
target_link_libraries(make_demo PRIVATE orx_demo_data)

file(GLOB ORX_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/*.txt)
set(ORX_DEMO_DIR ${CMAKE_BINARY_DIR}/demo-data CACHE INTERNAL "the generated demo data set")
set(ORX_DEMO_STAMP ${CMAKE_BINARY_DIR}/demo-data.stamp)
add_custom_command(OUTPUT ${ORX_DEMO_STAMP}
  COMMAND make_demo ${CMAKE_SOURCE_DIR}/demo ${CMAKE_SOURCE_DIR}/data ${ORX_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${ORX_DEMO_STAMP}
  DEPENDS make_demo ${ORX_DEMO_SOURCES} ${CMAKE_SOURCE_DIR}/data/type.inf
          ${CMAKE_SOURCE_DIR}/data/memory.inf
  COMMENT "Making the demo data set"
  VERBATIM)
add_custom_target(orx_demo_set ALL DEPENDS ${ORX_DEMO_STAMP})
