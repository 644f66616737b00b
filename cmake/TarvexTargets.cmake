# Shared build settings for tarvex's targets.

option(TARVEX_WERROR "Treat warnings as errors" OFF)

# Warnings for one target; -Werror only when TARVEX_WERROR is on (CI and the
# sanitizer presets), so a newer compiler's new warning never breaks a user's build.
function(tarvex_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TARVEX_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion
      $<$<BOOL:${TARVEX_WERROR}>:-Werror>)
  endif()
endfunction()

# tarvex_avx2_sources(target): compiles the AVX2 kernels among target's
# sources for AVX2 and FMA. They run only when active_isa() says so; only
# their explicit fused multiply-adds fuse. GCC cannot align a Windows stack
# frame to 32 bytes (the stack is 4-byte aligned on 32-bit Windows, 16 on
# 64-bit), so AVX spills there may land unaligned: the assembler turns aligned
# vector moves into unaligned ones, which cost nothing on aligned data.
function(tarvex_avx2_sources target)
  if(MSVC)
    return()
  endif()
  set(opts -mavx2 -mfma -ffp-contract=off)
  if(WIN32)
    list(APPEND opts -Wa,-muse-unaligned-vector-move)
  endif()
  set_source_files_properties(${TARVEX_AVX2_SOURCES} TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_OPTIONS "${opts}")
endfunction()

# tarvex_add_library(name [source ...]): a shared library built from the
# library's core sources plus the given ones. The shipped library adds the
# real scratch allocator; tests build variants with seams of their own.
function(tarvex_add_library name)
  add_library(${name} SHARED ${TARVEX_CORE_SOURCES} ${ARGN})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${TARVEX_SOURCE_DIR}/DLL>
    $<INSTALL_INTERFACE:include>)
  target_compile_definitions(${name} PRIVATE TARVEX_BUILDING)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  tarvex_warnings(${name})
  tarvex_avx2_sources(${name})
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
    # 32-bit x86: SSE2 arithmetic, never x87 extended precision.
    target_compile_options(${name} PRIVATE -msse2 -mfpmath=sse)
  endif()
  if(MINGW)
    # name.dll beside libname.dll.a, importing only system DLLs: the
    # compiler's own runtime (libgcc, libstdc++, winpthread) is linked in.
    set_target_properties(${name} PROPERTIES PREFIX "")
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()

# tarvex_add_variant(name seam replacement): a test-only library, the shipped
# one but for the seam source named seam (scratch.cpp, cpu.cpp or startup.cpp),
# which is replaced by the file replacement.
function(tarvex_add_variant name seam replacement)
  set(sources ${TARVEX_SEAM_SOURCES})
  list(FILTER sources EXCLUDE REGEX "/${seam}$")
  tarvex_add_library(${name} ${sources} ${replacement})
endfunction()
