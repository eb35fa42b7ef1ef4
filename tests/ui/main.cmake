norvale_add_gtest(form_tests
  SOURCES FormMainTest.cpp FormQueueTest.cpp FormRowIndexTest.cpp FormSessionTest.cpp LauncherProgressTest.cpp
          SavedQueueTest.cpp
  LIBS norvale_ui
  LABELS sanitize threads)
