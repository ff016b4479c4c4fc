# Keys, hot keys, the line editor, record-field editing and the help topics.
target_sources(orx_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_topics.cpp)
