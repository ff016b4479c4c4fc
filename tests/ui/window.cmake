# The window layer, screen strings, layouts and record fields.
orx_add_tests(window_tests
  ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
  LIBS orx_ui)
