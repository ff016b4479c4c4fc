# libFuzzer targets of the portfolio layer (clang only), each run on the
# seed corpus beside it:  master_chains_fuzz tests/portfolio/master_chains_corpus
if(ORX_FUZZ)
  # The loads and list walks are compiled into the target itself, so they
  # are instrumented; the rest comes from the library.
  add_executable(master_chains_fuzz ${CMAKE_CURRENT_LIST_DIR}/master_chains_fuzz.cpp
                                    ${CMAKE_SOURCE_DIR}/portfolio/master_files.cpp
                                    ${CMAKE_SOURCE_DIR}/portfolio/master_io.cpp)
  target_compile_options(master_chains_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(master_chains_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(master_chains_fuzz PRIVATE orx_portfolio)
endif()
