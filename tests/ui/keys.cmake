# Keys, hot keys, the line editor, record-field editing and the help topics.
orx_add_tests(keys_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/keys_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/edit_test.cpp
  LIBS orx_ui)
