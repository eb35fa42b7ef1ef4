# The main window's logic, toolkit-free.
add_library(norvale_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FailureReason.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LauncherProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueueListModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueueOverview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SavedQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SizeLimitChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SizeText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatusText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainAddFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainLocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainOverview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainPreview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainSavedQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainStopDelete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TFormMainWorkerMessages.cpp
)
target_link_libraries(norvale_ui PUBLIC norvale_engine norvale_profiles norvale_ui_instance norvale_core)
