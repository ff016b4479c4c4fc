# libFuzzer targets of the platform layer (clang only), each run on the
# seed corpus beside it:  keydecoder_fuzz tests/platform/keydecoder_corpus
if(ORX_FUZZ)
  # The decoder is compiled into the target itself, so it is instrumented.
  add_executable(keydecoder_fuzz ${CMAKE_CURRENT_LIST_DIR}/keydecoder_fuzz.cpp
                                 ${CMAKE_SOURCE_DIR}/platform/keydecoder.cpp
                                 ${CMAKE_SOURCE_DIR}/platform/cp437.cpp)
  target_compile_options(keydecoder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(keydecoder_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
