# Runs TOOL crash-loop with KILLS kills on a new package in WORK, then verify-log on it; passes
# only when both exit 0. The children's local storage lies in WORK too, never the user's.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{XDG_CONFIG_HOME} ${WORK}/config)
set(ENV{QUILLDESK_DEFAULTS_FILE} ${WORK}/defaults.ini)
execute_process(COMMAND ${TOOL} crash-loop --kills ${KILLS} --seed 11 ${WORK}/Crash.ledra
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "crash-loop failed (${result}):\n${out}${err}")
endif()
execute_process(COMMAND ${TOOL} verify-log ${WORK}/Crash.ledra
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "verify-log found faults (${result}):\n${out}${err}")
endif()
message(STATUS "${out}")
