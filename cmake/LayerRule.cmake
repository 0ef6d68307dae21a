# The layer rule (scripts/check-layers) as a step of the build: the target named waits for the
# check, so an include that climbs the floors fails `cmake --build` before anything of it compiles.
# The check runs again whenever a source or header under the checked folders, the exceptions list
# or the list of the games' entry points changes.
#
#   runner_layer_rule(TARGET target ROOT source-tree [EXCEPTIONS file])
set(RUNNER_LAYER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../scripts/check-layers)

function(runner_layer_rule)
  cmake_parse_arguments(LR "" "TARGET;ROOT;EXCEPTIONS" "" ${ARGN})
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
    COMMAND ${RUNNER_LAYER_SCRIPT} --root ${LR_ROOT} --exceptions ${LR_EXCEPTIONS} --stamp ${stamp}
    DEPENDS ${RUNNER_LAYER_SCRIPT} ${LR_EXCEPTIONS} ${entryPoints} ${checked}
    COMMENT "Checking the layer rule"
    VERBATIM)
  add_custom_target(${LR_TARGET}_layers DEPENDS ${stamp})
  add_dependencies(${LR_TARGET} ${LR_TARGET}_layers)
endfunction()
