# Write units: the journal of before-images.
target_sources(orx_platform PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/journal.cpp)
