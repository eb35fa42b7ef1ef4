# The single-instance hand-off: logic in one process, and real processes
# (the driver program below) for the hand-off between starts.
norvale_add_gtest(oneinstance_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OneInstanceBlockTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/OneInstanceReceiverTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/OneInstanceTest.cpp
  LIBS norvale_ui_instance
  LABELS sanitize)

add_executable(oneinstance_driver ${CMAKE_CURRENT_LIST_DIR}/OneInstanceDriver.cpp)
target_link_libraries(oneinstance_driver PRIVATE norvale_ui_instance norvale_platform Qt6::Core)

norvale_add_gtest(oneinstance_process_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/OneInstanceProcessTest.cpp
  LIBS norvale_ui_instance
  LABELS process sanitize)
target_compile_definitions(oneinstance_process_tests
  PRIVATE ONEINSTANCE_DRIVER="$<TARGET_FILE:oneinstance_driver>")
add_dependencies(oneinstance_process_tests oneinstance_driver)
