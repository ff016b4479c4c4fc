# The window layer, screen strings, layouts and record fields.
orx_add_tests(window_tests
  ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
  LIBS orx_ui)

# A libFuzzer target for the layout language and screen.inf (clang only).
if(ORX_FUZZ)
  add_executable(layout_fuzz ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz.cpp)
  target_compile_options(layout_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(layout_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(layout_fuzz PRIVATE orx_ui)
endif()
