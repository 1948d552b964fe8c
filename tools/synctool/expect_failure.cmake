# Runs TOOL decode INPUT and passes only when it exits non-zero and says EXPECTED.
execute_process(COMMAND ${TOOL} decode ${INPUT}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "decode succeeded on ${INPUT}:\n${out}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECTED}")
  message(FATAL_ERROR "decode failed (${result}) without naming ${EXPECTED}:\n${out}${err}")
endif()
