# The demo source format, the demo data set it builds, data/type.inf.
orx_add_tests(demo_tests
  ${CMAKE_CURRENT_LIST_DIR}/demo_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_inf_test.cpp
  LIBS orx_demo_data)
