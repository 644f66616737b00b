# Runs a generator of checked-in source (GENERATOR, with PYTHON and
# ARGUMENTS) and compares its output with the file checked in (TABLE).
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${ARGUMENTS} OUTPUT_VARIABLE generated
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed")
endif()
file(READ ${TABLE} checked_in)
if(NOT generated STREQUAL checked_in)
  message(FATAL_ERROR "${TABLE} differs from what ${GENERATOR} ${ARGUMENTS} writes: "
                      "regenerate it with\n  python3 ${GENERATOR} ${ARGUMENTS} > ${TABLE}")
endif()
