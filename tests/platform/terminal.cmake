orx_add_tests(keydecoder_tests
  keydecoder_test.cpp
  LIBS orx_platform)
find_package(Threads REQUIRED)
orx_add_tests(terminal_tests
  terminal_test.cpp
  LIBS orx_terminal util Threads::Threads)
