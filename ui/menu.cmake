# The main menu, message boxes and list search.
target_sources(orx_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_search.cpp)
