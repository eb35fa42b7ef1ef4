# norvale(1), made by help2man from the built program's own --help, so the page
# lists exactly the options that program takes; data/man/norvale.h2m adds what
# --help has no room for. help2man is not needed to build or test Norvale:
# without it there is simply no page, unless NORVALE_MAN_PAGE demands one (the
# package build does).
option(NORVALE_MAN_PAGE "Fail when the man page cannot be made" OFF)
find_program(NORVALE_HELP2MAN help2man)
find_program(NORVALE_GZIP gzip)
if(NORVALE_MAN_PAGE AND NOT (NORVALE_HELP2MAN AND NORVALE_GZIP))
  message(FATAL_ERROR "The man page needs help2man and gzip: scripts/setup.sh help2man")
endif()

# A sanitizer build's program is left out: a leak report at its exit would
# fail the build for a page nobody installs from there.
if(TARGET norvale AND NORVALE_HELP2MAN AND NORVALE_GZIP AND NORVALE_SANITIZE STREQUAL "" AND NOT NORVALE_FUZZ)
  set(NORVALE_MAN_PAGE_FILE ${CMAKE_BINARY_DIR}/man/norvale.1)
  set(include_file ${CMAKE_CURRENT_LIST_DIR}/man/norvale.h2m)
  # The version from the project, not from --version, which adds the build
  # date; gzip -n keeps the date out of the compressed page as well. The page
  # is English whatever the builder's language: Norvale translates its help.
  add_custom_command(
    OUTPUT ${NORVALE_MAN_PAGE_FILE}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
            ${NORVALE_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
            --include=${include_file} --output=${NORVALE_MAN_PAGE_FILE} $<TARGET_FILE:norvale>
    COMMAND ${NORVALE_GZIP} -9nf ${NORVALE_MAN_PAGE_FILE}
    DEPENDS norvale ${include_file}
    COMMENT "Making the man page norvale(1) from norvale --help"
    VERBATIM)
  add_custom_target(norvale_man_page ALL DEPENDS ${NORVALE_MAN_PAGE_FILE}.gz)
  install(FILES ${NORVALE_MAN_PAGE_FILE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
