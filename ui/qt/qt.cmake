# The main window's Qt widgets.
add_library(norvale_qtui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ChoiceCombo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeviceNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowPlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowSetters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoticeWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaceholderPicture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlatformChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtMessageBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueueListWidget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueueTableModel.cpp
)
target_link_libraries(norvale_qtui PUBLIC norvale_ui norvale_qtdialogs norvale_qtstyle Qt6::Widgets)
