norvale_add_gtest(form_tests
  SOURCES FormMainTest.cpp FormQueueTest.cpp
  LIBS norvale_ui
  LABELS sanitize threads)
