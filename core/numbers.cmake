target_sources(orx_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/numbers.cpp ${CMAKE_CURRENT_LIST_DIR}/dates.cpp)
