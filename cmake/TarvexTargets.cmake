# Shared build settings for tarvex's targets.

option(TARVEX_WERROR "Treat warnings as errors" OFF)

# Warnings for one target; -Werror only when TARVEX_WERROR is on (CI and the
# sanitizer presets), so a newer compiler's new warning never breaks a user's build.
function(tarvex_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    $<$<BOOL:${TARVEX_WERROR}>:-Werror>)
endfunction()

# What every compiled part of the library shares: its private headers (src/)
# and the public one, hidden symbols, position-independent code, no
# multiply-add fused but those the vector layers write (a compiler or a GNU
# dialect that contracts would change the baseline's roundings on targets with
# FMA, AArch64 among them), and on 32-bit x86 SSE2 arithmetic, never x87
# extended precision.
function(tarvex_object_settings target)
  target_include_directories(${target} PRIVATE
    ${TARVEX_SOURCE_DIR}/src ${TARVEX_SOURCE_DIR}/include)
  target_compile_definitions(${target} PRIVATE TARVEX_BUILDING)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  tarvex_warnings(${target})
  target_compile_options(${target} PRIVATE -ffp-contract=off)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
  endif()
endfunction()

# tarvex_kernel_set(name source flag ...): the kernel set in source, compiled
# with the given instruction-set flags into tarvex_kernels_<name>. It runs
# only where cpu.cpp finds those instructions; only its explicit fused
# multiply-adds fuse. GCC cannot align a Windows stack frame to 32 bytes (the
# stack is 4-byte aligned on 32-bit Windows, 16 on 64-bit), so AVX spills there
# may land unaligned: the assembler turns aligned vector moves into unaligned
# ones, which cost nothing on aligned data.
function(tarvex_kernel_set name source)
  set(target tarvex_kernels_${name})
  add_library(${target} OBJECT ${source})
  tarvex_object_settings(${target})
  target_compile_options(${target} PRIVATE ${ARGN} -ffp-contract=off)
  if(WIN32)
    target_compile_options(${target} PRIVATE -Wa,-muse-unaligned-vector-move)
  endif()
  set(TARVEX_KERNEL_SET_LIBRARIES ${TARVEX_KERNEL_SET_LIBRARIES} ${target}
    CACHE INTERNAL "the object libraries of the wider kernel sets")
endfunction()

# The objects of everything but the seams: the engine, the wider kernel sets
# and the export.
function(tarvex_core_objects out)
  set(objects $<TARGET_OBJECTS:tarvex_engine> $<TARGET_OBJECTS:tarvex_export>)
  foreach(lib IN LISTS TARVEX_KERNEL_SET_LIBRARIES)
    list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  set(${out} ${objects} PARENT_SCOPE)
endfunction()

# tarvex_add_library(name [source or object ...]): a shared library of the
# core objects plus the given seams. The shipped library takes the real
# seams; tests build variants with seams of their own.
function(tarvex_add_library name)
  tarvex_core_objects(objects)
  add_library(${name} SHARED ${objects} ${ARGN})
  tarvex_object_settings(${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${TARVEX_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:include>)
  if(MINGW)
    # name.dll beside libname.dll.a, importing only system DLLs: the
    # compiler's own runtime (libgcc, libstdc++, winpthread) is linked in.
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# tarvex_add_variant(name seam replacement): a test-only library, the shipped
# one but for the seam (scratch, cpu or startup), which the source file
# replacement takes the place of.
function(tarvex_add_variant name seam replacement)
  set(seams)
  foreach(other scratch cpu startup)
    if(NOT other STREQUAL seam)
      list(APPEND seams $<TARGET_OBJECTS:tarvex_seam_${other}>)
    endif()
  endforeach()
  tarvex_add_library(${name} ${seams} ${replacement})
endfunction()

# tarvex_add_set_variant(name set): a test-only library that runs only the
# kernel set named set (avx2_kernels' set is avx2), and refuses its load where
# the processor cannot run it.
function(tarvex_add_set_variant name set)
  tarvex_add_variant(${name} startup ${TARVEX_SOURCE_DIR}/tests/one_set_startup.cpp)
  target_compile_definitions(${name} PRIVATE TARVEX_ONE_KERNEL_SET=${set}_kernels)
endfunction()

# The names of the wider kernel sets built in (avx2 ...), from their libraries.
function(tarvex_wider_set_names out)
  set(names)
  foreach(lib IN LISTS TARVEX_KERNEL_SET_LIBRARIES)
    string(REPLACE "tarvex_kernels_" "" set ${lib})
    list(APPEND names ${set})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
