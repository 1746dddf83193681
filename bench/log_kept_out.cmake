# cmake -DPROGRAM=<benchmark program> -DFILTER=<regex> -DLOG=<file> -P log_kept_out.cmake
# The program, run as ./vq bench runs it (VNQ_BENCH_LOG naming the file), says no log line of the
# terminal's code on its output or its standard error: they are in the file, after a line that
# names the program. Fails, showing what it found, otherwise.
file(REMOVE ${LOG})
execute_process(COMMAND ${CMAKE_COMMAND} -E env VNQ_BENCH_LOG=${LOG} ${PROGRAM} --benchmark_filter=${FILTER}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${status}):\n${output}${errors}")
endif()
string(REGEX MATCH "<(DBG|IFO|ERR)>[^\n]*" said "${output}${errors}")
if(said)
  message(FATAL_ERROR "a log line of the code under benchmark among the program's output: ${said}")
endif()
get_filename_component(name ${PROGRAM} NAME)
file(READ ${LOG} kept)
if(NOT kept MATCHES "^== ${name}\n" OR NOT kept MATCHES "<DBG>")
  string(SUBSTRING "${kept}" 0 400 start)
  message(FATAL_ERROR "${LOG} does not hold the program's log lines after its name:\n${start}")
endif()
