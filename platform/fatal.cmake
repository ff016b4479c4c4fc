# The end of a run by a programming error, with the terminal restored.
target_sources(orx_platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fatal.cpp)
