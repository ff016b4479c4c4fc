orx_add_tests(keydecoder_tests
  keydecoder_test.cpp
  LIBS orx_platform)
find_package(Threads REQUIRED)
orx_add_tests(terminal_tests
  terminal_test.cpp
  LIBS orx_terminal util Threads::Threads)

# The key-echo tool of the terminal journeys, next to the ormelux binary.
add_executable(orx_keyecho ${CMAKE_SOURCE_DIR}/tests/e2e/keyecho.cpp)
target_link_libraries(orx_keyecho PRIVATE orx_terminal)
set_target_properties(orx_keyecho PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
