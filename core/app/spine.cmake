# Start-up, the main loop and its dispatch, the hook tables.
target_sources(orx_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hooks.cpp)
