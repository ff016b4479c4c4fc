# Everything of the program but its entry point, as a library the tests
# link: the options screens and (as they come) start-up and the main loop.
add_library(orx_app STATIC ${CMAKE_CURRENT_LIST_DIR}/option_screens.cpp)
target_link_libraries(orx_app PUBLIC orx_desk)
