orx_add_tests(startup_tests ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp LIBS orx_app)
