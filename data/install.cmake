# What `cmake --install` puts on the system: the program, the data it looks
# for in share/norvale, and the desktop entry with its icon, so a file manager
# offers "Open with Norvale" for videos (a start with files while Norvale runs
# hands them to the running window); the AppStream record software centres
# show, the man page and the bash completion.
if(TARGET norvale)
  install(TARGETS norvale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The media probe helper is Norvale's alone, so not on PATH: the program
# looks for it in ../libexec/norvale beside its own folder.
# Built with the program, so whatever builds only the norvale target (the
# package, the benchmarks) has its helper too.
if(TARGET norvale-probe)
  install(TARGETS norvale-probe RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/norvale)
  if(TARGET norvale)
    add_dependencies(norvale norvale-probe)
  endif()
endif()

# The help page and the profile database may be missing from a partial
# checkout; the program then reports them missing itself.
install(FILES ${CMAKE_SOURCE_DIR}/profiles.txt ${CMAKE_SOURCE_DIR}/docs/help.html
              ${CMAKE_SOURCE_DIR}/docs/help_de.html ${CMAKE_SOURCE_DIR}/docs/help_fr.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/norvale OPTIONAL)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/norvale.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The desktop entry's name is the AppStream id, which the window and its
# notifications also give as their desktop file name.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/io.github.norvale.Norvale.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/io.github.norvale.Norvale.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/completion/norvale
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
include(${CMAKE_CURRENT_LIST_DIR}/manpage.cmake)

# Refreshes the desktop's list of which programs open which types, when
# installing straight onto a system that has the tool (packages do this in
# their own scripts, so nothing happens under DESTDIR).
install(CODE "
  find_program(NORVALE_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(NORVALE_UPDATE_DESKTOP_DATABASE AND \"\$ENV{DESTDIR}\" STREQUAL \"\")
    execute_process(COMMAND \${NORVALE_UPDATE_DESKTOP_DATABASE} -q
                            \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  endif()
")
