# Bytes the terminal front-end sends per frame (a counter, not a timing).
find_package(Threads REQUIRED)
add_executable(terminal_bench terminal_bench.cpp)
target_link_libraries(terminal_bench PRIVATE orx_terminal benchmark::benchmark util Threads::Threads)
