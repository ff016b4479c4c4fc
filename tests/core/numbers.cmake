orx_add_tests(numbers_test ${CMAKE_CURRENT_LIST_DIR}/numbers_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dates_test.cpp
              LIBS orx_core)
