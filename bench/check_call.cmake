# cmake -DSTATUS=<exit status> -DREGEX=<regex> -P check_call.cmake -- <command...>
# Runs the command and checks its exit status and that its output (standard output and error
# together) matches the regular expression.
set(command)
set(seen_dashes FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_dashes TRUE)
  endif()
endforeach()
execute_process(COMMAND ${command} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc STREQUAL STATUS OR NOT out MATCHES "${REGEX}")
  message(FATAL_ERROR "${command}\nexited with ${rc} (expected ${STATUS}); output (expected to match ${REGEX}):\n${out}")
endif()
