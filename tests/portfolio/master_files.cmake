# The master files: layouts, lists, portfolios, accounts, damage and faults.
orx_add_tests(master_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/master_files_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_accounts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_damage_test.cpp
  LIBS orx_portfolio)
