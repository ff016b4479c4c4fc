# The disk and printer error dialog of the file layer.
target_sources(orx_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/file_dialog.cpp)
