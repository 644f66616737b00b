# Disassembles the objects that every processor runs (OBJECTS, separated by
# |) with OBJDUMP and fails on any use of a ymm or zmm register: an AVX
# instruction there would fault on a processor without it.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(faults "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${object}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -d failed on ${object}")
  endif()
  string(REGEX MATCHALL "[^\n]*%[yz]mm[0-9]+[^\n]*" wide "${out}")
  if(wide)
    list(GET wide 0 first)
    list(LENGTH wide count)
    string(APPEND faults "${object}: ${count} instructions on ymm/zmm, e.g. ${first}\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
list(LENGTH objects count)
message(STATUS "${count} baseline objects use no ymm or zmm register")
