# The calculator (ALT-C) and the planning calculators.
target_sources(orx_desk PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/calculator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/planning_sheets.cpp)
