orx_add_tests(option_screens_test ${CMAKE_CURRENT_LIST_DIR}/option_screens_test.cpp LIBS orx_app)
