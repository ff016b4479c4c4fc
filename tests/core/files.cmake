# The file layer and write units on real files.
orx_add_tests(files_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/files_test.cpp
  LIBS orx_core)
