norvale_add_gtest(form_tests
  SOURCES FormMainTest.cpp FormQueueTest.cpp FormSessionTest.cpp
  LIBS norvale_ui
  LABELS sanitize threads)
