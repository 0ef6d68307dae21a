# A game's stand-in data file: its description generator writes DIR/NAME.json (passing ARGS), and
# gamedata turns that into DIR/NAME.win. DEPENDS lists the sources the description is made from.
#   runner_game_data(NAME name GENERATOR target DIR folder [ARGS ...] [DEPENDS ...])
function(runner_game_data)
  cmake_parse_arguments(GD "" "NAME;GENERATOR;DIR" "ARGS;DEPENDS" ${ARGN})
  file(MAKE_DIRECTORY ${GD_DIR})
  add_custom_command(
    OUTPUT ${GD_DIR}/${GD_NAME}.json
    COMMAND ${GD_GENERATOR} ${GD_ARGS} ${GD_DIR}/${GD_NAME}.json
    DEPENDS ${GD_GENERATOR} ${GD_DEPENDS}
    COMMENT "Describing ${GD_NAME}")
  add_custom_command(
    OUTPUT ${GD_DIR}/${GD_NAME}.win
    COMMAND gamedata build ${GD_DIR}/${GD_NAME}.json -o ${GD_DIR}/${GD_NAME}.win
    DEPENDS gamedata ${GD_DIR}/${GD_NAME}.json
    COMMENT "Writing ${GD_NAME}.win")
endfunction()
