# Writes the test game's data description: the template with every "@name" replaced by the index
# the manifest gives that name. VARIANT "fault" makes the ball's collision event the one with a
# script error; "bench" starts the game in the sprite scene of the benchmark.
# Run as: cmake -DMANIFEST=... -DTEMPLATE=... -DOUTPUT=... [-DVARIANT=fault|bench] -P this file.
file(STRINGS ${MANIFEST} lines REGEX "^GAME_[A-Z_]+\\([A-Za-z0-9_]+\\)")
file(READ ${TEMPLATE} text)
if(VARIANT STREQUAL "fault")
  string(REPLACE "\"@zsl_Object_obj_ball_Collision_obj_wall\"" "\"@zsl_Object_obj_ball_Collision_obj_wall_Faulty\""
         text "${text}")
elseif(VARIANT STREQUAL "bench")
  string(REGEX REPLACE "\"room_order\": [[][^]]*[]]" "\"room_order\": [\"@rm_sprites\"]" text "${text}")
endif()

# Functions (scripts and code) share one numbering; each resource kind has its own.
foreach(kind FUNCTION SPRITE OBJECT ROOM SCRIPT_NAME)
  set(next_${kind} 0)
endforeach()
foreach(line ${lines})
  string(REGEX MATCH "^GAME_([A-Z_]+)\\(([A-Za-z0-9_]+)\\)" _ "${line}")
  set(kind ${CMAKE_MATCH_1})
  set(name ${CMAKE_MATCH_2})
  if(kind STREQUAL "SCRIPT" OR kind STREQUAL "CODE")
    set(kind FUNCTION)
  endif()
  if(NOT DEFINED next_${kind})
    continue()  # names the data file never refers to (variables, built-ins)
  endif()
  string(REPLACE "\"@${name}\"" "${next_${kind}}" text "${text}")
  math(EXPR next_${kind} "${next_${kind}} + 1")
endforeach()

string(REGEX MATCH "\"@[A-Za-z0-9_]+\"" unknown "${text}")
if(unknown)
  message(FATAL_ERROR "${TEMPLATE}: ${unknown} is not in ${MANIFEST}")
endif()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
