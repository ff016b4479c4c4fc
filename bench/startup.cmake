# Start-up time from exec to the title screen (runs build/ormelux on a pty).
add_executable(startup_bench startup_bench.cpp)
target_link_libraries(startup_bench PRIVATE benchmark::benchmark util)
target_compile_definitions(startup_bench PRIVATE
  ORX_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORX_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(startup_bench ormelux)
