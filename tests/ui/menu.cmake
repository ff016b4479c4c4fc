# The main menu, message boxes and list search.
orx_add_tests(menu_tests
  ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_search_test.cpp
  LIBS orx_ui)
