# kest_speed_up_build()
#
# Called once at the end of the top-level list. Most of a cold build went
# into parsing the same Qt, standard-library and GoogleTest headers again
# for every source file, so:
#   - every target of three or more sources is a unity build, its sources
#     compiled in batches of KEST_UNITY_BATCH files (0 turns unity builds
#     off, for finding a clash or for editing one file at a time);
#   - a target of more than two batches also gets a precompiled header
#     (cmake/pch) that fits what it links: Qt Core only, Qt Widgets, and the
#     test programs' GoogleTest on top; a smaller one parses its headers
#     once or twice anyway;
#   - the test programs and their support libraries compile their own
#     sources at -Og without debug information (outside Debug builds): the
#     code under test keeps the programs' optimisation, and the tests' own
#     code, most of it expanded macros, compiles in half the time;
#   - every program links with lld where it is installed.

set(KEST_UNITY_BATCH 8 CACHE STRING "Source files per unity batch (0: no unity build)")
set(KEST_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/pch)

# Sets <out> to TRUE when <target> links <lib>, directly or through the
# project's own libraries.
function(_kest_links target lib out)
  set(seen "")
  set(todo ${target})
  set(found FALSE)
  while(todo AND NOT found)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL lib)
      set(found TRUE)
      break()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(direct ${t} LINK_LIBRARIES)
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS direct iface)
      if(dep AND NOT dep MATCHES "^\\$<")
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_kest_all_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _kest_all_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kest_speed_up_build)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" KEST_HAVE_LLD)
  _kest_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE" AND KEST_HAVE_LLD)
      target_link_options(${target} PRIVATE -fuse-ld=lld)
    endif()
    _kest_links(${target} GTest::gtest gtest)
    if(gtest)
      target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-Og;-g0>")
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 3)
      continue()
    endif()
    if(KEST_UNITY_BATCH GREATER 0)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KEST_UNITY_BATCH})
      # Making the precompiled header would cost as much as it saves.
      math(EXPR two_batches "2 * ${KEST_UNITY_BATCH}")
      if(NOT count GREATER two_batches)
        continue()
      endif()
    endif()
    _kest_links(${target} Qt6::Widgets widgets)
    if(widgets AND gtest)
      set(pch WidgetsTest.h)
    elseif(widgets)
      set(pch Widgets.h)
    elseif(gtest)
      set(pch Test.h)
    else()
      set(pch Core.h)
    endif()
    target_precompile_headers(${target} PRIVATE ${KEST_PCH_DIR}/${pch})
  endforeach()
endfunction()
