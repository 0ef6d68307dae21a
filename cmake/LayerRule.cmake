# The layer rule (scripts/check-layers) as a step of the build: the target named waits for the
# check, so an include that climbs the floors fails `cmake --build` before anything of it compiles.
# The check runs again whenever a source or header under the checked folders, the exceptions list
# or the list of the games' entry points changes.
#
#   runner_layer_rule(TARGET target ROOT source-tree [EXCEPTIONS file] [FLOORS table])
set(RUNNER_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-layers)
set(RUNNER_FLOORS_TABLE ${CMAKE_CURRENT_LIST_DIR}/../scripts/floors.txt)

function(runner_layer_rule)
  cmake_parse_arguments(LR "" "TARGET;ROOT;EXCEPTIONS;FLOORS" "" ${ARGN})
  if(NOT LR_FLOORS)
    set(LR_FLOORS ${RUNNER_FLOORS_TABLE})
  endif()
  if(NOT LR_EXCEPTIONS)
    set(LR_EXCEPTIONS ${LR_ROOT}/scripts/layer-exceptions.txt)
  endif()
  set(globs)
  foreach(dir Platform Files games tools bench)
    foreach(ext h hpp c cpp inc def)
      list(APPEND globs ${LR_ROOT}/${dir}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE checked CONFIGURE_DEPENDS ${globs})
  set(entryPoints ${LR_ROOT}/scripts/compiled-entry-points.txt)
  if(NOT EXISTS ${entryPoints})
    set(entryPoints)
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${LR_TARGET}.layers.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${RUNNER_LAYER_SCRIPT} --root ${LR_ROOT} --floors ${LR_FLOORS} --exceptions ${LR_EXCEPTIONS}
            --stamp ${stamp}
    DEPENDS ${RUNNER_LAYER_SCRIPT} ${LR_FLOORS} ${LR_EXCEPTIONS} ${entryPoints} ${checked}
    COMMENT "Checking the layer rule"
    VERBATIM)
  add_custom_target(${LR_TARGET}_layers DEPENDS ${stamp})
  add_dependencies(${LR_TARGET} ${LR_TARGET}_layers)
endfunction()

# The runner built floor by floor: one static library of each floor of the table in
# scripts/floors.txt (read at configure time, so the table is the one place the floors and each
# area's uses are written), each linking the floor below it, and TARGET an interface library that links the top
# floor, for programs to link. A source belongs to its area's floor: Platform/ to Platform's, a file
# of Files/<Area>/ to <Area>'s, every Function_* file and Files/Function to the bindings floor.
# Tests (*_test.cpp) and program mains (*_main.cpp) stay out. The floor libraries are named
# <TARGET>_floor_<name>; runner_floor_target() finds an area's. Within a floor the table's uses
# between areas stand in for libraries of their own: the layer rule checks them for includes and
# the symbol rule for calls, so that no per-area library adds to the link. The layer rule runs before the lowest floor compiles; the symbol rule (below) after the
# floors are archived, and before anything links TARGET.
#
# PRECOMPILE_HEADERS are parsed once, by the lowest floor, and every floor reuses them; other
# targets compiled with the floors' flags reuse them too (runner_reuse_floor_headers).
#
#   runner_floor_libraries(TARGET target ROOT source-tree [EXCEPTIONS file] [FLOORS table]
#                          [LINK libraries...] [COMPILE_OPTIONS options...]
#                          [PRECOMPILE_HEADERS headers...])
function(runner_floor_libraries)
  cmake_parse_arguments(FL "" "TARGET;ROOT;EXCEPTIONS;FLOORS" "LINK;COMPILE_OPTIONS;PRECOMPILE_HEADERS" ${ARGN})
  if(NOT FL_EXCEPTIONS)
    set(FL_EXCEPTIONS ${FL_ROOT}/scripts/layer-exceptions.txt)
  endif()
  if(NOT FL_FLOORS)
    set(FL_FLOORS ${RUNNER_FLOORS_TABLE})
  endif()
  # A table that does not hold (an area on two floors, a cycle of uses) stops the configuration,
  # with the check's own words.
  execute_process(COMMAND ${RUNNER_LAYER_SCRIPT} --floors ${FL_FLOORS} --print-floors
    OUTPUT_VARIABLE table ERROR_VARIABLE why RESULT_VARIABLE failed)
  if(failed)
    message(NOTICE "${table}${why}")
    message(FATAL_ERROR "scripts/check-layers --print-floors failed")
  endif()
  execute_process(COMMAND ${RUNNER_LAYER_SCRIPT} --floors ${FL_FLOORS} --print-uses
    OUTPUT_VARIABLE uses RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/check-layers --print-uses failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${RUNNER_LAYER_SCRIPT} ${FL_FLOORS})
  string(REPLACE "\n" ";" table "${table}")

  set(floors "")
  foreach(line ${table})
    string(REGEX MATCH "^([A-Za-z0-9_]+): (.*)$" matched "${line}")
    if(NOT matched)
      continue()
    endif()
    set(floor ${CMAKE_MATCH_1})
    string(REPLACE " " ";" areas "${CMAKE_MATCH_2}")
    list(APPEND floors ${floor})
    set(sources_${floor} "")
    foreach(area ${areas})
      set(floor_of_${area} ${floor})
    endforeach()
  endforeach()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${FL_ROOT}/Platform/*.cpp ${FL_ROOT}/Files/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|_main)\\.cpp$")
  foreach(source ${sources})
    file(RELATIVE_PATH rel ${FL_ROOT} ${source})
    string(REPLACE "/" ";" parts "${rel}")
    list(GET parts 0 top)
    list(LENGTH parts depth)
    get_filename_component(name ${source} NAME)
    if(top STREQUAL "Platform")
      set(area Platform)
    elseif(depth LESS 3)
      message(FATAL_ERROR "layer rule: ${rel} stands in no area")
    else()
      list(GET parts 1 area)
      if(area STREQUAL "Function" OR name MATCHES "^Function_")
        set(area Bindings)
      endif()
    endif()
    if(NOT DEFINED floor_of_${area})
      message(FATAL_ERROR "layer rule: area ${area} has no floor: add it to the table in scripts/floors.txt")
    endif()
    list(APPEND sources_${floor_of_${area}} ${source})
  endforeach()

  set(below "")
  set(archives "")
  set(manifest "")
  foreach(floor ${floors})
    if(NOT sources_${floor})
      continue()
    endif()
    set(library ${FL_TARGET}_floor_${floor})
    add_library(${library} STATIC ${sources_${floor}})
    target_include_directories(${library} PUBLIC ${FL_ROOT})
    target_compile_options(${library} PRIVATE ${FL_COMPILE_OPTIONS})
    if(FL_PRECOMPILE_HEADERS)
      if(below)
        target_precompile_headers(${library} REUSE_FROM ${FL_TARGET}_floor_${first_floor})
      else()
        set(first_floor ${floor})
        target_precompile_headers(${library} PRIVATE ${FL_PRECOMPILE_HEADERS})
        set_property(GLOBAL PROPERTY RUNNER_FLOOR_HEADERS ${library})
      endif()
    endif()
    if(below)
      target_link_libraries(${library} PUBLIC ${below})
    else()
      target_link_libraries(${library} PUBLIC ${FL_LINK})
      runner_layer_rule(TARGET ${library} ROOT ${FL_ROOT} EXCEPTIONS ${FL_EXCEPTIONS} FLOORS ${FL_FLOORS})
    endif()
    # The lowest floor's objects list its precompiled header too (gcc's .gch, clang's .pch), which
    # holds no symbols.
    string(APPEND manifest
      "${floor}\t$<JOIN:$<FILTER:$<TARGET_OBJECTS:${library}>,EXCLUDE,\\.(gch|pch)$>,\n${floor}\t>\n")
    list(APPEND archives ${library})
    set(below ${library})
  endforeach()
  foreach(line ${table})
    if(line MATCHES "^([A-Za-z0-9_]+): (.*)$")
      string(REPLACE " " ";" areas "${CMAKE_MATCH_2}")
      foreach(area ${areas})
        if(TARGET ${FL_TARGET}_floor_${CMAKE_MATCH_1})
          set_property(GLOBAL PROPERTY RUNNER_FLOOR_OF_${area} ${FL_TARGET}_floor_${CMAKE_MATCH_1})
        endif()
      endforeach()
    endif()
  endforeach()

  add_library(${FL_TARGET} INTERFACE)
  target_link_libraries(${FL_TARGET} INTERFACE ${below})
  runner_symbol_rule(TARGET ${FL_TARGET} ROOT ${FL_ROOT} MANIFEST "${manifest}" USES "${uses}"
    LIBRARIES ${archives} EXCEPTIONS ${FL_EXCEPTIONS})
endfunction()

# A target compiled with the floors' definitions and optimisation (one that links the runner and
# adds no definitions of its own) reuses their precompiled headers.
function(runner_reuse_floor_headers target)
  get_property(library GLOBAL PROPERTY RUNNER_FLOOR_HEADERS)
  if(library)
    target_precompile_headers(${target} REUSE_FROM ${library})
  endif()
endfunction()

# The floor library an area's sources go to (runner_floor_libraries), for sources added later.
#   runner_floor_target(AREA out)
function(runner_floor_target area out)
  get_property(library GLOBAL PROPERTY RUNNER_FLOOR_OF_${area})
  if(NOT library)
    message(FATAL_ERROR "layer rule: area ${area} has no floor library")
  endif()
  set(${out} ${library} PARENT_SCOPE)
endfunction()

# The symbol rule (scripts/check-symbols) as a step of the build: once the floor libraries are
# archived, every symbol an area's objects use must be defined in that area, in an area of its
# floor it uses, on a floor below or outside the runner, so that a call up the floors (through a local declaration, or a function
# declared low and defined high) fails `cmake --build` as a climbing include does; and no function
# or variable is declared in a header of an area that may not use its definition's area. Every program
# that links TARGET links after the check.
set(RUNNER_SYMBOL_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-symbols)

function(runner_symbol_rule)
  cmake_parse_arguments(SR "" "TARGET;ROOT;MANIFEST;USES;EXCEPTIONS" "LIBRARIES" ${ARGN})
  # The headers the declarations are read from.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${SR_ROOT}/Platform/*.h ${SR_ROOT}/Files/*.h)
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${SR_TARGET}.floors.txt)
  file(GENERATE OUTPUT ${manifest} CONTENT "${SR_MANIFEST}")
  set(usesFile ${CMAKE_CURRENT_BINARY_DIR}/${SR_TARGET}.uses.txt)
  file(GENERATE OUTPUT ${usesFile} CONTENT "${SR_USES}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${SR_TARGET}.symbols.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${RUNNER_SYMBOL_SCRIPT} --objects ${manifest} --uses ${usesFile} --root ${SR_ROOT}
            --exceptions ${SR_EXCEPTIONS} --nm ${CMAKE_NM} --stamp ${stamp}
    DEPENDS ${RUNNER_SYMBOL_SCRIPT} ${SR_EXCEPTIONS} ${manifest} ${usesFile} ${SR_LIBRARIES} ${headers}
    COMMENT "Checking the symbol rule"
    VERBATIM)
  add_custom_target(${SR_TARGET}_symbols ALL DEPENDS ${stamp})
  set_property(TARGET ${SR_TARGET} APPEND PROPERTY INTERFACE_LINK_DEPENDS ${stamp})
endfunction()
