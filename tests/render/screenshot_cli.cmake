# veloroad --offscreen --screenshot writes a PNG of the scene it was asked for.
file(REMOVE_RECURSE ${DATA})
set(png ${DATA}/showcase.png)
execute_process(COMMAND ${GAME} --data-dir ${DATA} --offscreen --mute --scene "Render Showcase" --frames 5 --screenshot ${png}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "veloroad exited ${rc}")
endif()
if(NOT EXISTS ${png})
  message(FATAL_ERROR "no picture at ${png}")
endif()
file(READ ${png} head LIMIT 8 HEX)
file(SIZE ${png} size)
if(NOT head STREQUAL "89504e470d0a1a0a" OR size LESS 20000)
  message(FATAL_ERROR "${png} is not a full PNG picture (${size} bytes)")
endif()

# A scene that is not in the table is a bad command line: exit 2, named on stderr.
execute_process(COMMAND ${GAME} --data-dir ${DATA} --offscreen --mute --scene "No Such Scene" --frames 2 --screenshot ${DATA}/none.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no scene \"No Such Scene\"" OR EXISTS ${DATA}/none.png)
  message(FATAL_ERROR "an unknown --scene gave exit ${rc} and stderr: ${err}")
endif()
