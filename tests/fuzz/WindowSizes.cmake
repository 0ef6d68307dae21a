# Window sizes from 2^24 to 2^31 - 1 through the release runner (on the offscreen video driver, so
# that frames run and the display changes reach the device): a header that asks for
# more than the runner holds is refused as a damaged general header; a size it holds, and any size
# window_set_size asks for, is fitted, and the game runs to its end with a window it can draw to.
#   cmake -DRUNNER=... -DGAMEDATA=... -DWORK=folder -P WindowSizes.cmake
set(largest 16384)  # the largest side any device is allowed
# Each case: where the size is given (the header, or window_set_size in the first room), the width
# and height, and what happens (ran or refused).
set(cases
  "header 16777216 64 ran" "header 64 16777216 ran" "header 16777216 16777216 ran"
  "header 16777217 64 refused" "header 64 16777217 refused" "header 268435456 64 refused"
  "header 268436736 480 refused" "header 640 1073741824 refused" "header 2147483647 2147483647 refused"
  "set 16777216 64 ran" "set 64 16777217 ran" "set 268435456 268435456 ran" "set 268436736 480 ran"
  "set 2147483647 64 ran" "set 2147483647 2147483647 ran")

file(MAKE_DIRECTORY ${WORK})
set(ENV{XDG_DATA_HOME} ${WORK}/home)
set(failed 0)
foreach(case ${cases})
  string(REPLACE " " ";" case "${case}")
  list(GET case 0 where)
  list(GET case 1 width)
  list(GET case 2 height)
  list(GET case 3 expected)
  set(headerWidth 320)
  set(headerHeight 240)
  set(setWidth 0)  # window_set_size(0, 0) changes nothing
  set(setHeight 0)
  if(where STREQUAL "header")
    set(headerWidth ${width})
    set(headerHeight ${height})
  else()
    set(setWidth ${width})
    set(setHeight ${height})
  endif()
  # The room sets the size; the display change comes ten frames later, and the 13th step of the
  # one instance prints the window's size and ends the game.
  file(WRITE ${WORK}/game.json "{\"chunks\": [
  {\"tag\": \"GEN8\", \"project_name\": \"WindowSizes\", \"window_width\": ${headerWidth},
   \"window_height\": ${headerHeight}, \"room_order\": [0], \"last_instance_id\": 100001},
  {\"tag\": \"OPTN\"},
  {\"tag\": \"OBJT\", \"objects\": [{\"name\": \"obj_wait\", \"events\": [{\"type\": 3, \"code_index\": 1}]}]},
  {\"tag\": \"CODE\", \"entries\": [
    {\"name\": \"gml_Room_rm_0_Create\", \"asm\": [\"push.i 0\", \"conv.i.v\", \"pop.v.v global.n\",
     \"push.i ${setHeight}\", \"conv.i.v\", \"push.i ${setWidth}\", \"conv.i.v\", \"call.i window_set_size 2\",
     \"popz.v\"]},
    {\"name\": \"gml_Object_obj_wait_Step_0\", \"asm\": [
     \"push.v global.n\", \"push.i 1\", \"conv.i.v\", \"add.v.v\", \"pop.v.v global.n\",
     \"push.v global.n\", \"push.i.e 13\", \"set.i.v lt\", \"bt wait\",
     \"push.s \\\"window \\\"\", \"conv.s.v\", \"call.i $PRINT 1\", \"popz.v\",
     \"call.i window_get_width 0\", \"call.i string 1\", \"call.i $PRINT 1\", \"popz.v\",
     \"push.s \\\" x \\\"\", \"conv.s.v\", \"call.i $PRINT 1\", \"popz.v\",
     \"call.i window_get_height 0\", \"call.i string 1\", \"call.i $PRINT 1\", \"popz.v\",
     \"call.i game_end 0\", \"popz.v\", \"wait:\"]}]},
  {\"tag\": \"ROOM\", \"rooms\": [{\"name\": \"rm_0\", \"width\": 64, \"height\": 64, \"creation_code\": 0,
    \"instances\": [{\"x\": 0, \"y\": 0, \"object\": 0, \"id\": 100001}]}]}
]}")
  execute_process(COMMAND ${GAMEDATA} build ${WORK}/game.json -o ${WORK}/game.win
    RESULT_VARIABLE built ERROR_VARIABLE error)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "the test game does not build: ${error}")
  endif()
  execute_process(COMMAND ${RUNNER} -game ${WORK}/game.win
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(said "${out}${err}")
  set(name "${where} ${width} x ${height}")
  if(expected STREQUAL "refused")
    string(FIND "${said}" "Damaged Chunk GEN8: window size ${width} x ${height} is past what the runner can hold" why)
    if(NOT result EQUAL 1 OR why EQUAL -1)
      message(SEND_ERROR "${name}: expected a refused header, got exit ${result}: ${said}")
      math(EXPR failed "${failed} + 1")
    endif()
  else()
    string(REGEX MATCH "window ([0-9]+) x ([0-9]+)" size "${said}")
    set(shown "${CMAKE_MATCH_1} x ${CMAKE_MATCH_2}")
    if(NOT result EQUAL 0 OR NOT size OR CMAKE_MATCH_1 GREATER largest OR CMAKE_MATCH_2 GREATER largest)
      message(SEND_ERROR "${name}: expected a run with a fitted window, got exit ${result}: ${said}")
      math(EXPR failed "${failed} + 1")
    else()
      message(STATUS "${name}: ran with a window of ${shown}")
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(failed)
  message(FATAL_ERROR "${failed} window sizes were not refused or fitted")
endif()
