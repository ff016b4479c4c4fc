# libFuzzer targets of the core (clang only), each run on the seed corpus
# beside it:  options_fuzz tests/core/options_corpus
if(ORX_FUZZ)
  # The option tables are compiled into the target itself, so they are
  # instrumented.
  add_executable(options_fuzz ${CMAKE_CURRENT_LIST_DIR}/options_fuzz.cpp
                              ${CMAKE_SOURCE_DIR}/core/options.cpp)
  target_compile_options(options_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(options_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(options_fuzz PRIVATE orx_core)
endif()
