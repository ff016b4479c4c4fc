# The demo source format, the demo data set it builds, data/type.inf.
orx_add_tests(demo_tests
  ${CMAKE_CURRENT_LIST_DIR}/demo_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/demo_set_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/type_inf_test.cpp
  LIBS orx_demo_data)
# The set the build made for the run command is checked as well.
target_compile_definitions(demo_tests PRIVATE ORX_DEMO_DIR="${ORX_DEMO_DIR}")
add_dependencies(demo_tests orx_demo_set)
