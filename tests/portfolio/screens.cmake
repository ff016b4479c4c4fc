# The master-record screens: the list machinery, the portfolio, security,
# account, type and holding screens.
orx_add_tests(portfolio_screens_tests
  ${CMAKE_CURRENT_LIST_DIR}/lists_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portfolio_screens_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/security_screens_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_type_screens_test.cpp
  LIBS orx_portfolio)
