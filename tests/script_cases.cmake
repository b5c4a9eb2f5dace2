# One ctest test per case of a Python test script: `SCRIPT --list` names the cases, and each runs
# as `SCRIPT ARGS... --case NAME`, named SUITE.NAME. Exit code 77 is a skip (the script's tool,
# tmux or Chromium, is missing). LIST_ARGS go to `--list` too (they choose which cases there are).
#   add_script_cases(SUITE SCRIPT [EXCLUDE case...] [LIST_ARGS arg...] ARGS arg...)
function(add_script_cases suite script)
  cmake_parse_arguments(PARSE_ARGV 2 cases "" "" "EXCLUDE;LIST_ARGS;ARGS")
  execute_process(COMMAND /usr/bin/python3 ${script} ${cases_LIST_ARGS} --list
                  OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE listed)
  if(NOT listed EQUAL 0)
    message(WARNING "${script} --list failed: no ${suite} tests")
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  string(REPLACE "\n" ";" names "${names}")
  if(cases_EXCLUDE)
    list(REMOVE_ITEM names ${cases_EXCLUDE})
  endif()
  foreach(name IN LISTS names)
    add_test(NAME ${suite}.${name} COMMAND /usr/bin/python3 ${script} ${cases_LIST_ARGS} ${cases_ARGS} --case ${name})
    set_tests_properties(${suite}.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  endforeach()
endfunction()

# The words that start a target program on this machine: its emulator (wine, qemu) followed by
# a blank, or nothing for a native build.
function(target_launcher out)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " launcher)
  if(launcher)
    string(APPEND launcher " ")
  endif()
  set(${out} "${launcher}" PARENT_SCOPE)
endfunction()
