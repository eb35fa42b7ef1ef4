# The single-instance hand-off: MyOneInstance and the main window's receiving
# side. Toolkit-free; the window program links it, the headless mode does not
# need it.
add_library(norvale_ui_instance STATIC
  ${CMAKE_CURRENT_LIST_DIR}/InstanceHandoffReceiver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyOneInstance.cpp
)
target_link_libraries(norvale_ui_instance PUBLIC norvale_core norvale_instance_platform)
