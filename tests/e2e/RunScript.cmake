# Runs one driver script: copies the host application, the module and the host library into a
# program folder of its own (WORK, which also gets the settings file and the script's output
# files), runs the script there with a report, and checks the exit code and the messages the
# script's header asks for:
#   # exit N          the exit code (0 when not given)
#   # stderr TEXT     standard error contains TEXT (any number of these)
#   # scene FILE      the host starts with that scene (a file beside the script)
#   # demo-host       the program folder is laid out as the demo's (cmake/DemoHost.cmake: sample
#                     libraries and images, a settings file with pages)
#   # samples         the sample material libraries are written into the program folder
#   # copy FILE       a file beside the script is copied into the program folder
# SWATCHERY_TEST_PLATFORM in the environment names another Qt platform than the one CTest sets
# (scripts/test runs the window tests under Xvfb too).
foreach(var HOST MODULE TSXAPI SCRIPT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScript.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${HOST} ${MODULE} ${TSXAPI} DESTINATION ${WORK})
get_filename_component(host_name ${HOST} NAME)

set(expected_code 0)
set(expected_messages)
set(scene)
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
file(STRINGS ${SCRIPT} lines REGEX "^# (exit|stderr|scene|copy) |^# (demo-host|samples)$")
foreach(line IN LISTS lines)
  if(line MATCHES "^# exit ([0-9]+)$")
    set(expected_code ${CMAKE_MATCH_1})
  elseif(line MATCHES "^# stderr (.+)$")
    list(APPEND expected_messages "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^# scene (.+)$")
    set(scene --scene ${script_dir}/${CMAKE_MATCH_1})
  elseif(line STREQUAL "# demo-host")
    set(DIR ${WORK})
    include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/DemoHost.cmake)
  elseif(line MATCHES "^# copy (.+)$")
    file(COPY ${script_dir}/${CMAKE_MATCH_1} DESTINATION ${WORK})
  elseif(line STREQUAL "# samples")
    execute_process(COMMAND ${SWATCHERY} lib make-sample ${WORK} RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "the sample libraries could not be written: ${made}")
    endif()
  endif()
endforeach()
if(DEFINED ENV{SWATCHERY_TEST_PLATFORM} AND NOT "$ENV{SWATCHERY_TEST_PLATFORM}" STREQUAL "")
  set(ENV{QT_QPA_PLATFORM} "$ENV{SWATCHERY_TEST_PLATFORM}")
endif()

execute_process(COMMAND ${WORK}/${host_name} ${scene} --script ${SCRIPT} --report ${WORK}/report.json
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE code ERROR_VARIABLE errors
                TIMEOUT 150)
message("${errors}")
if(NOT code STREQUAL expected_code)
  message(FATAL_ERROR "exit code ${code}, expected ${expected_code}")
endif()
foreach(text IN LISTS expected_messages)
  string(FIND "${errors}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "standard error lacks: ${text}")
  endif()
endforeach()
