# The master files on the largest security list they hold: loading it and
# inserting into it.
add_executable(master_files_bench master_files_bench.cpp)
target_link_libraries(master_files_bench PRIVATE orx_portfolio benchmark::benchmark)
