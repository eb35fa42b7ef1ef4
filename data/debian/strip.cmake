# Run by CPack on the staged files before they are packed: strips the programs
# the way Debian's own packages are (dh_strip), without the compiler's
# .comment and .note sections, which a plain strip leaves in.
find_program(strip_tool strip REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*" "${CPACK_TEMPORARY_DIRECTORY}/usr/libexec/norvale/*")
foreach(program ${programs})
  execute_process(COMMAND ${strip_tool} --remove-section=.comment --remove-section=.note ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
