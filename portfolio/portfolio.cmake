# The master files and their records.
target_sources(orx_portfolio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_files.cpp)
