# Read by ctest after the discovered tests: the tests that only write a
# screenshot to look at (nothing they check can fail but the saving) get the
# label "screenshots" as well, so `ctest -LE screenshots` leaves them out and
# `ctest -L screenshots` makes the pictures alone.
foreach(name MainWindowTest.ReadmeScreenshot MainWindowTest.EmptyWindowScreenshot)
  list(FIND mainwindow_tests_TESTS ${name} found)
  if(NOT found EQUAL -1)
    set_tests_properties(${name} PROPERTIES LABELS "qt-sanitize;screenshots")
  endif()
endforeach()
