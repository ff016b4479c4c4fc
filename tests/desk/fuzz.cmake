# libFuzzer targets of the desk (clang only), each run on the seed corpus
# beside it:  help_index_fuzz tests/desk/help_index_corpus
if(ORX_FUZZ)
  # The help viewer is compiled into the target itself, so it is instrumented.
  add_executable(help_index_fuzz ${CMAKE_CURRENT_LIST_DIR}/help_index_fuzz.cpp
                                 ${CMAKE_SOURCE_DIR}/desk/help.cpp)
  target_compile_options(help_index_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(help_index_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(help_index_fuzz PRIVATE orx_desk)
endif()
