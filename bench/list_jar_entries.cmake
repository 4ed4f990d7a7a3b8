# Writes the entry names of the jars in JARS (a ;-list) to OUTPUT, one a line:
# the work list of the loading application.
set(names "")
foreach(jar IN LISTS JARS)
  execute_process(COMMAND ${JAR_TOOL} tf ${jar} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND names "${listing}")
endforeach()
file(WRITE ${OUTPUT} "${names}")
