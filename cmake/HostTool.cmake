# vantrel_host_tool(<variable> <name> SOURCES <file>... [HEADERS <file>...])
#   Builds a small C++ program for the build machine (the art converter, the
#   fixture makers), not for the Windows target, and sets <variable> to its
#   path for custom commands. Sources and headers are relative to the calling
#   directory or absolute; the repository root is the include root.
include_guard(GLOBAL)

find_program(HOST_CXX NAMES g++ c++ clang++ REQUIRED DOC "Host C++ compiler for build-time tools")

function(vantrel_host_tool variable name)
  cmake_parse_arguments(H "" "" "SOURCES;HEADERS" ${ARGN})
  set(suffix "")
  if(CMAKE_HOST_WIN32)
    set(suffix .exe)
  endif()
  set(tool ${CMAKE_CURRENT_BINARY_DIR}/${name}${suffix})
  set(sources)
  foreach(source IN LISTS H_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  set(headers)
  foreach(header IN LISTS H_HEADERS)
    get_filename_component(header ${header} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND headers ${header})
  endforeach()
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${HOST_CXX} -std=c++17 -O1 -Wall -Wextra -I${PROJECT_SOURCE_DIR} -o ${tool} ${sources}
    DEPENDS ${sources} ${headers}
    COMMENT "Building the host tool ${name}"
    VERBATIM)
  set(${variable} ${tool} PARENT_SCOPE)
endfunction()
