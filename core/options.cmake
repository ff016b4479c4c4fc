target_sources(orx_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/options.cpp)
