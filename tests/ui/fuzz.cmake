# libFuzzer targets of the user interface (clang only), each run on the
# seed corpus beside it:  menu_fuzz tests/ui/menu_corpus
if(ORX_FUZZ)
  # The menu is compiled into the target itself, so it is instrumented.
  add_executable(menu_fuzz ${CMAKE_CURRENT_LIST_DIR}/menu_fuzz.cpp
                           ${CMAKE_SOURCE_DIR}/ui/menu.cpp)
  target_compile_options(menu_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(menu_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(menu_fuzz PRIVATE orx_ui)
endif()
