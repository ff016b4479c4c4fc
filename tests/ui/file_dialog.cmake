# The disk and printer error dialog, through the file layer.
orx_add_tests(file_dialog_tests
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog_test.cpp
  LIBS orx_ui)
