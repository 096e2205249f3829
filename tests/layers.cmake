# The floors of the source tree hold: every quoted #include of a source file
# stays within its folder or goes down to a folder its floor may use.
#
#   model      the record types and the needle model: nothing outside itself
#   resources  what the module is built from: ids, script, bitmaps
#   gauges     the gauges and their geometry headers
#   module     the boundary with the simulator, listing the gauges
#   bench      the simulator stand-in: it reads modules only through the
#              loaded DLL and model/, never gauges/ or module/
#   art, tests on top
#
# Each folder may use only folders listed before it, so the folders cannot
# include each other round in a cycle.
# Usage: cmake -DSOURCE_DIR=... -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)

set(floors model resources gauges module bench art tests)
set(uses_model "")
set(uses_resources "")
set(uses_gauges model resources)
set(uses_module model resources gauges)
set(uses_bench model)
set(uses_art model resources gauges module)
set(uses_tests model resources gauges module bench art)

# The table itself must point only downwards.
set(below "")
foreach(floor IN LISTS floors)
  foreach(used IN LISTS uses_${floor})
    if(NOT used IN_LIST below)
      message(FATAL_ERROR "layers.cmake: ${floor} uses ${used}, which is not below it")
    endif()
  endforeach()
  list(APPEND below ${floor})
endforeach()

set(faults "")
foreach(floor IN LISTS floors)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${floor}/*.h ${SOURCE_DIR}/${floor}/*.cpp ${SOURCE_DIR}/${floor}/*.rc)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "^([^/]+)/")
        set(folder ${CMAKE_MATCH_1})
      elseif(EXISTS ${SOURCE_DIR}/${floor}/${included})
        set(folder ${floor})
      elseif(EXISTS ${SOURCE_DIR}/resources/${included})
        set(folder resources)  # the resource compiler's include folder
      else()
        continue()  # a file generated in the build tree
      endif()
      if(folder STREQUAL floor OR folder IN_LIST uses_${floor})
        continue()
      endif()
      if(NOT folder IN_LIST floors AND NOT EXISTS ${SOURCE_DIR}/${included})
        continue()  # a file generated in the build tree
      endif()
      list(JOIN uses_${floor} ", " allowed)
      if(NOT allowed)
        set(allowed "nothing outside itself")
      endif()
      list(APPEND faults "${source} includes ${included}; ${floor}/ may include ${allowed}")
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that run up the floors:\n  ${text}")
endif()
message(STATUS "layers: every include stays on its floor or goes down")
