# kest_add_version_note(<target> [VERSION <major.minor.release[.build]>] [FLAGS <n>])
#
# Gives a program its version note (platform/sys/VersionNoteLayout.h), which
# other programs read from the file without running it. The version defaults
# to the project's (project(Kest VERSION ...)); the flags default to the
# debug-build bit in a Debug build and 0 otherwise.
set(KEST_VERSION_NOTE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/VersionNote.cpp)

function(kest_add_version_note target)
  cmake_parse_arguments(ARG "" "VERSION;FLAGS" "" ${ARGN})
  if(NOT ARG_VERSION)
    set(ARG_VERSION ${Kest_VERSION})
  endif()
  if(NOT DEFINED ARG_FLAGS)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
      set(ARG_FLAGS 1)
    else()
      set(ARG_FLAGS 0)
    endif()
  endif()
  string(REPLACE "." ";" parts "${ARG_VERSION}")
  list(LENGTH parts count)
  if(count LESS 1 OR count GREATER 4)
    message(FATAL_ERROR "kest_add_version_note: bad version '${ARG_VERSION}'")
  endif()
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  foreach(part IN LISTS parts)
    if(NOT part MATCHES "^[0-9]+$" OR part GREATER 65535)
      message(FATAL_ERROR "kest_add_version_note: bad version '${ARG_VERSION}'")
    endif()
  endforeach()
  list(GET parts 0 major)
  list(GET parts 1 minor)
  list(GET parts 2 release)
  list(GET parts 3 build)
  target_sources(${target} PRIVATE ${KEST_VERSION_NOTE_SOURCE})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    KEST_VERSION_MAJOR=${major} KEST_VERSION_MINOR=${minor}
    KEST_VERSION_RELEASE=${release} KEST_VERSION_BUILD=${build}
    KEST_VERSION_FLAGS=${ARG_FLAGS})
endfunction()
