# The diary's writable globals are only the structs diary_reset_state puts
# back (tests/app/reset_state_test.cpp compares each with a fresh one): a
# variable added outside them is named here, before a run after a reset can
# find it still holding the previous run's value.
#
#   cmake -DNM=nm -DLIBRARIES=liba.a,libb.a -P state_symbols.cmake
cmake_minimum_required(VERSION 3.22)

set(grouped diary month_file field_histories line_editor edit_call pc98)
# Scratch copies inside one call, written whole before they are read.
set(scratch [[has_unsaved_month\(\)::unsaved]] [[texts_differ\(.*\)::other]])

string(REPLACE "," ";" libraries "${LIBRARIES}")
set(strays "")
foreach(library ${libraries})
  execute_process(COMMAND ${NM} -C --defined-only -f sysv ${library}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not list ${library}")
  endif()
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line ${lines})
    # name | value | class | type | size | line | section; the constant tables
    # that hold addresses are in .data.rel.ro, writable data in .data and .bss.
    if(NOT line MATCHES "^([^|]*[^ |]) *\\|[^|]*\\| *([bBdD]) *\\|.*\\|(\\.data|\\.bss)([^|]*)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(CMAKE_MATCH_4 MATCHES "^\\.rel\\.ro" OR name MATCHES "^[_.]")
      continue()
    endif()
    if(name IN_LIST grouped)
      continue()
    endif()
    set(known FALSE)
    foreach(pattern ${scratch})
      if(name MATCHES "${pattern}$")
        set(known TRUE)
      endif()
    endforeach()
    if(NOT known)
      list(APPEND strays "${name}")
    endif()
  endforeach()
endforeach()

if(strays)
  list(JOIN strays "\n  " named)
  message(FATAL_ERROR "globals outside the state diary_reset_state puts back:\n  ${named}")
endif()
