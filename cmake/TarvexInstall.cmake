# Install rules: the header, the library with its SONAME links, a CMake
# package (imported target tarvex::tarvex) and a pkg-config file, all laid out
# by GNUInstallDirs under the prefix. Both package files locate the prefix
# relative to themselves, so `cmake --install --prefix DIR` may move the tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TARVEX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarvex
  CACHE STRING "Where tarvexConfig.cmake goes, relative to the prefix")

install(TARGETS tarvex EXPORT tarvexTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

if(WIN32)
  # MSVC hosts make their import library from the .def:
  #   lib /def:tarvex.def /machine:x86 /out:tarvex.lib
  install(FILES ${PROJECT_SOURCE_DIR}/src/tarvex.def
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endif()

install(EXPORT tarvexTargets
  NAMESPACE tarvex::
  DESTINATION ${TARVEX_INSTALL_CMAKEDIR}
  COMPONENT Development)

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/tarvexConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tarvexConfig.cmake
  INSTALL_DESTINATION ${TARVEX_INSTALL_CMAKEDIR})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/tarvexConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/tarvexConfig.cmake
  ${PROJECT_BINARY_DIR}/tarvexConfigVersion.cmake
  DESTINATION ${TARVEX_INSTALL_CMAKEDIR}
  COMPONENT Development)

# pkg-config: the prefix is found from the .pc file's own directory.
set(_tarvex_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TARVEX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _tarvex_up "/root/${_tarvex_pc_dir}" "/root")
  string(REGEX REPLACE "/$" "" _tarvex_up "${_tarvex_up}")
  set(TARVEX_PC_PREFIX "\${pcfiledir}/${_tarvex_up}")
endif()
foreach(_dir INCLUDEDIR LIBDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_dir}}")
    set(TARVEX_PC_${_dir} "${CMAKE_INSTALL_${_dir}}")
  else()
    set(TARVEX_PC_${_dir} "\${prefix}/${CMAKE_INSTALL_${_dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tarvex.pc.in ${PROJECT_BINARY_DIR}/tarvex.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarvex.pc
  DESTINATION ${_tarvex_pc_dir}
  COMPONENT Development)

# The Python package, with a copy of the library inside it that it loads.
option(TARVEX_INSTALL_PYTHON "Install the Python package" ON)
set(TARVEX_INSTALL_PYTHONDIR lib/python3/dist-packages
  CACHE STRING "Where the Python package tarvex goes, relative to the prefix")
if(TARVEX_INSTALL_PYTHON)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/tarvex
    DESTINATION ${TARVEX_INSTALL_PYTHONDIR}
    COMPONENT Python
    PATTERN __pycache__ EXCLUDE)
  install(FILES $<TARGET_FILE:tarvex>
    DESTINATION ${TARVEX_INSTALL_PYTHONDIR}/tarvex
    COMPONENT Python)
endif()
