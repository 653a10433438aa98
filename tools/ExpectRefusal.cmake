# Runs PROGRAM with ARGS and fails unless it ends within a few seconds with a non-zero exit status
# and prints something matching EXPECT (a refused argument, never a hang or a crash).
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out
                TIMEOUT 20)
if(code EQUAL 0 OR NOT code MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} was not refused (exit: ${code}):\n${out}")
endif()
# With CODE, the refusal must end with exactly that exit status.
if(DEFINED CODE AND NOT code EQUAL CODE)
  message(FATAL_ERROR "${PROGRAM} ${ARGS} was refused with exit status ${code}, not ${CODE}:\n${out}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} did not say \"${EXPECT}\":\n${out}")
endif()
