# The dialogs' logic, tested through recorder views and the real settings file.
norvale_add_gtest(dialogs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogSettingsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DialogAboutTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DialogSuggestPlayerTest.cpp
  LIBS norvale_dialogs
  LABELS sanitize)

# The Qt dialogs on the offscreen platform; each writes a screenshot to
# <build>/screenshots so their look can be checked by eye.
norvale_add_gtest(dialogs_qt_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogWidgetsTest.cpp
  LIBS norvale_qtdialogs
  LABELS qt sanitize)
target_compile_definitions(dialogs_qt_tests PRIVATE NORVALE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(dialogs_qt_tests PRIVATE Qt6::Test)

# The settings dialog at double scale on a small screen: a process of its own.
norvale_add_gtest(dialogs_scaled_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsDialogScaledTest.cpp
  LIBS norvale_qtdialogs Qt6::Test
  LABELS qt sanitize)
