# The diary for WebAssembly with Debian's own clang and wasi-libc
# (scripts/web). clang looks for a wasm32-wasi sysroot's headers under
# include/ too, which in /usr would be glibc's: the sysroot is a folder of
# links to the wasm32-wasi parts alone.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(triple wasm32-wasi)

find_program(DIARY98_WASM_CLANG NAMES clang-19 REQUIRED)
find_program(DIARY98_WASM_CLANGXX NAMES clang++-19 REQUIRED)
set(CMAKE_C_COMPILER ${DIARY98_WASM_CLANG})
set(CMAKE_CXX_COMPILER ${DIARY98_WASM_CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})

if(NOT DIARY98_WASI_SYSROOT)
  set(DIARY98_WASI_SYSROOT ${CMAKE_BINARY_DIR}/wasi-sysroot)
endif()
# try_compile's projects get the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DIARY98_WASI_SYSROOT)
foreach(part include lib)
  file(MAKE_DIRECTORY ${DIARY98_WASI_SYSROOT}/${part})
  if(NOT EXISTS ${DIARY98_WASI_SYSROOT}/${part}/${triple})
    file(CREATE_LINK /usr/${part}/${triple} ${DIARY98_WASI_SYSROOT}/${part}/${triple} SYMBOLIC)
  endif()
endforeach()
set(CMAKE_SYSROOT ${DIARY98_WASI_SYSROOT})

set(CMAKE_FIND_ROOT_PATH ${DIARY98_WASI_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
# No exceptions nor threads in this wasi-libc: the program uses neither
# across the host's waits.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
