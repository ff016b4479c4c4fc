# The list and edit screens of portfolios, securities, holdings, types and accounts.
target_sources(orx_portfolio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/portfolio_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/security_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/account_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/holding_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pending_screens.cpp)
