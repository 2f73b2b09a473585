# Plays one level by the autopilot in a fresh data folder; the game exits 0
# only when the level-complete panel showed. Without LEVEL it plays the demo
# (splash, menu, level 1) RUNS times on the same folder, as a player starting
# the game again would.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
if(DEFINED LEVEL)
  set(plan --level ${LEVEL})
  set(what "level ${LEVEL}")
else()
  set(plan)
  set(what "demo")
endif()
if(NOT DEFINED RUNS)
  set(RUNS 1)
endif()
foreach(run RANGE 1 ${RUNS})
  execute_process(COMMAND ${GAME} --headless --data-dir ${DATA} --seed 1 --autopilot ${plan}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${what}, run ${run}: exit status ${rc}")
  endif()
endforeach()
