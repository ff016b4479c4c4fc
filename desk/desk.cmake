# Help viewer, text window and memo pad, window resizer, file directory and
# file picker.
target_sources(orx_desk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/help.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_directory.cpp)

# HELP.IDX is made from data/HELP.INF at build time, into the build's data
# directory (tools/prepare-run.sh lays it beside the rest of data/).
add_executable(orx_helpindex ${CMAKE_SOURCE_DIR}/tools/helpindex.cpp)
set(ORX_HELP_IDX ${CMAKE_BINARY_DIR}/data/HELP.IDX CACHE INTERNAL "the generated help index")
add_custom_command(OUTPUT ${ORX_HELP_IDX}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND orx_helpindex ${CMAKE_SOURCE_DIR}/data/HELP.INF ${ORX_HELP_IDX}
  DEPENDS orx_helpindex ${CMAKE_SOURCE_DIR}/data/HELP.INF
  COMMENT "Indexing HELP.INF"
  VERBATIM)
add_custom_target(orx_help_index ALL DEPENDS ${ORX_HELP_IDX})
