# Reads the dynamic symbol table of LIB and expects exactly one defined
# function, ComputeSpectrum; with MAJOR, also checks the SONAME.
execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(functions "")
foreach(line IN LISTS lines)
  if(line MATCHES " [TtWi] ([^ ]+)$")
    list(APPEND functions ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT functions STREQUAL "ComputeSpectrum")
  message(FATAL_ERROR "expected exactly ComputeSpectrum, found: ${functions}\n${out}")
endif()

# The SONAME names the major version, so that an incompatible release is a
# different file to the loader.
if(DEFINED MAJOR)
  execute_process(COMMAND objdump -p ${LIB} OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${LIB}")
  endif()
  if(NOT dyn MATCHES "SONAME +libtarvex\\.so\\.${MAJOR}\n")
    message(FATAL_ERROR "expected SONAME libtarvex.so.${MAJOR}\n${dyn}")
  endif()
endif()
