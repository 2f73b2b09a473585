# Plays one level by the autopilot in a fresh data folder; the game exits 0
# only when the level-complete panel showed.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${GAME} --headless --data-dir ${DATA} --seed 1 --autopilot --level ${LEVEL}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "level ${LEVEL}: exit status ${rc}")
endif()
