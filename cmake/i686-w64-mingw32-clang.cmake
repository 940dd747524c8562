# Second compiler for the same target: clang for 32-bit Windows, with the
# mingw-w64 headers, the mingw g++'s libstdc++ (posix threads) and its
# linker. tools/check builds the whole project with it, warnings as errors.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TOOLCHAIN_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_CXX_COMPILER_TARGET ${TOOLCHAIN_PREFIX})
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_STRIP ${TOOLCHAIN_PREFIX}-strip)

# clang finds the mingw C headers by itself, but not libstdc++: take the
# C++ include directories and the library directory of the mingw g++.
execute_process(
  COMMAND ${TOOLCHAIN_PREFIX}-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(GCC_LIBRARY_DIR ${libgcc} DIRECTORY)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${GCC_LIBRARY_DIR}/include/c++
  ${GCC_LIBRARY_DIR}/include/c++/${TOOLCHAIN_PREFIX}
  ${GCC_LIBRARY_DIR}/include/c++/backward)
# -pthread puts winpthread into the driver's library group, where the posix
# libgcc_eh needs it. (The fixture DLLs link without any library.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread -L${GCC_LIBRARY_DIR}")

set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run)
