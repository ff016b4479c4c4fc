# Write units.
orx_add_tests(journal_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/journal_test.cpp
  LIBS orx_platform)
