norvale_add_gtest(mainwindow_tests
  SOURCES MainWindowTest.cpp
  LIBS norvale_qtui Qt6::Test
  LABELS qt sanitize)
target_compile_definitions(mainwindow_tests PRIVATE NORVALE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
norvale_add_gtest(mainwindow_scaled_tests
  SOURCES MainWindowScaledTest.cpp
  LIBS norvale_qtui Qt6::Test
  LABELS qt sanitize)
target_compile_definitions(mainwindow_scaled_tests PRIVATE NORVALE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# The window in German: the language is read once, at the start.
norvale_add_gtest(mainwindow_translated_tests
  SOURCES MainWindowTranslatedTest.cpp
  LIBS norvale_qtui norvale_platform_qt Qt6::Test
  LABELS qt sanitize)
target_compile_definitions(mainwindow_translated_tests PRIVATE NORVALE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
# Labels the screenshot-only tests of mainwindow_tests (see the file).
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_LIST_DIR}/screenshots.cmake)
# The window from the keyboard and the pointer: Tab order, Delete and the
# selection.
norvale_add_gtest(mainwindow_keys_tests
  SOURCES MainWindowKeysTest.cpp
  LIBS norvale_qtui Qt6::Test
  LABELS qt sanitize)
# How the queue list reads: columns fitted to their texts, the bar's text.
norvale_add_gtest(queue_list_looks_tests
  SOURCES QueueListLooksTest.cpp
  LIBS norvale_qtui Qt6::Test
  LABELS qt sanitize)
# The window's last English gaps, in German: a process of its own.
norvale_add_gtest(mainwindow_german_tests
  SOURCES MainWindowGermanTest.cpp
  LIBS norvale_qtui norvale_platform_qt Qt6::Test
  LABELS qt sanitize)
