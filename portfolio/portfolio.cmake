# The master files and their records.
target_sources(orx_portfolio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_securities.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_portfolios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_accounts.cpp)
