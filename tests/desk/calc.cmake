# The calculator and the planning calculators.
orx_add_tests(calc_tests
  ${CMAKE_CURRENT_LIST_DIR}/calculator_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_test.cpp
  LIBS orx_desk)
