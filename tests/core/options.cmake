orx_add_tests(options_test ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp LIBS orx_core)
