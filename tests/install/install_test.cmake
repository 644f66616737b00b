# Installs the build tree BUILD_DIR into a fresh prefix under WORK_DIR, checks
# the installed layout, then builds and runs the consumer in this directory
# against it twice: once through find_package(tarvex), once through pkg-config.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DLIBDIR=... -DINCLUDEDIR=...
#         -DC_COMPILER=... -DGENERATOR=... -DVERSION=... [-DC_FLAGS=... -DLINK_FLAGS=...]
#         -P install_test.cmake
# C_FLAGS and LINK_FLAGS are the build's own (sanitizer builds need them in
# whatever links against their library).
set(here ${CMAKE_CURRENT_LIST_DIR})
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

string(REGEX MATCH "^[0-9]+" major "${VERSION}")
foreach(f
    ${INCLUDEDIR}/tarvex.h
    ${LIBDIR}/libtarvex.so
    ${LIBDIR}/libtarvex.so.${major}
    ${LIBDIR}/libtarvex.so.${VERSION}
    ${LIBDIR}/cmake/tarvex/tarvexConfig.cmake
    ${LIBDIR}/cmake/tarvex/tarvexConfigVersion.cmake
    ${LIBDIR}/pkgconfig/tarvex.pc)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(link libtarvex.so libtarvex.so.${major})
  if(NOT IS_SYMLINK ${prefix}/${LIBDIR}/${link})
    message(FATAL_ERROR "${link} should be a symbolic link")
  endif()
endforeach()

# find_package(tarvex) through CMAKE_PREFIX_PATH.
run("consumer configure" ${CMAKE_COMMAND} -S ${here} -B ${WORK_DIR}/consumer -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix}
    "-DCMAKE_C_FLAGS=${C_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("consumer build" ${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run("consumer (find_package) run" ${WORK_DIR}/consumer/consumer)
message(STATUS "find_package: ${out}")

# pkg-config, with nothing but PKG_CONFIG_PATH pointing at the prefix.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run("pkg-config" pkg-config --modversion tarvex)
string(STRIP "${out}" pc_version)
if(NOT pc_version STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config says version ${pc_version}, expected ${VERSION}")
endif()
run("pkg-config" pkg-config --cflags --libs tarvex)
separate_arguments(flags UNIX_COMMAND "${out}")
separate_arguments(build_flags UNIX_COMMAND "${C_FLAGS} ${LINK_FLAGS}")
run("consumer (pkg-config) compile" ${C_COMPILER} ${build_flags} ${here}/consumer.c ${flags} -lm
    -o ${WORK_DIR}/consumer_pc)
set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
run("consumer (pkg-config) run" ${WORK_DIR}/consumer_pc)
message(STATUS "pkg-config: ${out}")
