target_sources(orx_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/option_field.cpp)
