# The floors of the source tree hold: every #include of a source file of the
# tree stays on its own floor or goes down to a floor it may use.
#
#   model           the record types and the needle model: nothing outside itself
#   resources       what the module is built from: ids, script, bitmaps
#   gauges          the gauges and their geometry headers
#   module          the boundary with the simulator, listing the gauges
#   bench/core      the bench's portable core, built natively too
#   bench/sim       the simulator host on Windows: loading, services, running gauges
#   bench/designer  the designer's panel.cfg tools
#   bench/front     the command line, the live window and main()
#                   The bench reads modules only through the loaded DLL and
#                   model/, never gauges/ or module/.
#   art             the artwork program
#   tests/core      the native tests of the bench's core
#   tests           the tests of everything else, on top
#
# Each floor may use only floors listed before it, so they cannot include each
# other round in a cycle. A source's floor is the longest one its path starts
# with. bench/core and tests/core are built natively: no Windows-only system
# header there. And two rules of names: no two headers of one file name, and
# each source in gauges/ beside the header of its name.
# Usage: cmake -DSOURCE_DIR=... -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)

set(floors model resources gauges module bench/core bench/sim bench/designer bench/front art tests/core tests)
set(uses_model "")
set(uses_resources "")
set(uses_gauges model resources)
set(uses_module model resources gauges)
set(uses_bench/core model)
set(uses_bench/sim model bench/core)
set(uses_bench/designer model bench/core bench/sim)
set(uses_bench/front model bench/core bench/sim bench/designer)
set(uses_art model resources gauges module)
set(uses_tests/core model bench/core)
set(uses_tests model resources gauges module bench/core bench/sim bench/designer bench/front art tests/core)
set(portable_floors bench/core tests/core)
set(windows_home_bench/core "its Windows calls belong in bench/sim/")
set(windows_home_tests/core "tests of Windows code belong in tests/")
# The system headers of Windows and of its C run-time that no other system
# has, by lower-case name; every <win*.h> is one too.
set(windows_headers shellapi shlobj shlwapi shobjidl commctrl commdlg objbase ole2 oleauto mmsystem tchar
  io direct process conio dbghelp imagehlp psapi tlhelp32 richedit uxtheme dwmapi ddraw gdiplus lmcons
  ntdef ntstatus sddl aclapi accctrl userenv)
list(JOIN windows_headers "|" windows_pattern)
set(windows_pattern "^(win[a-z0-9_]*|d3d[a-z0-9_]*|${windows_pattern})\\.h$")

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

# The floor of a path relative to SOURCE_DIR, or "" when it is on none.
function(floor_of path out)
  set(found "")
  foreach(floor IN LISTS floors)
    string(LENGTH "${floor}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${floor}/" AND length GREATER found_length)
      set(found ${floor})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(faults "")
# Every source under the floors' top folders (bench/ itself is on none).
set(patterns "")
foreach(floor IN LISTS floors)
  string(REGEX REPLACE "/.*" "" top ${floor})
  list(APPEND patterns ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp ${SOURCE_DIR}/${top}/*.rc)
endforeach()
list(REMOVE_DUPLICATES patterns)
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${patterns})
list(SORT sources)
foreach(source IN LISTS sources)
  floor_of(${source} floor)
  if(floor STREQUAL "")
    list(APPEND faults "${source}: lies on none of the bench's floors: move it into bench/core, sim, designer or front")
    continue()
  endif()
  get_filename_component(source_dir ${source} DIRECTORY)
  list(TRANSFORM uses_${floor} APPEND "/" OUTPUT_VARIABLE allowed)
  list(JOIN allowed ", " allowed)
  if(allowed)
    set(allowed "itself and ${allowed}")
  else()
    set(allowed "itself")
  endif()

  # The file's lines, numbered; list separators in them made harmless first.
  file(READ ${SOURCE_DIR}/${source} text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(quoted ${CMAKE_MATCH_1})
    set(included ${CMAKE_MATCH_2})
    if(quoted STREQUAL "<")
      set(at "${source}:${number}: #include <${included}>")
    else()
      set(at "${source}:${number}: #include \"${included}\"")
    endif()

    # Where the compiler finds it: beside the source (quoted only), from the
    # top of the tree, or in resources/ (the resource compiler's include folder).
    if(quoted STREQUAL "\"" AND EXISTS ${SOURCE_DIR}/${source_dir}/${included})
      file(RELATIVE_PATH target ${SOURCE_DIR} ${SOURCE_DIR}/${source_dir}/${included})
    elseif(EXISTS ${SOURCE_DIR}/${included} AND included MATCHES "/")
      set(target ${included})
    elseif(quoted STREQUAL "\"" AND EXISTS ${SOURCE_DIR}/resources/${included})
      set(target resources/${included})
    else()
      # A system header, or a file generated in the build tree.
      get_filename_component(name ${included} NAME)
      string(TOLOWER "${name}" name)
      if(floor IN_LIST portable_floors AND name MATCHES "${windows_pattern}")
        list(APPEND faults "${at}: a Windows-only header, but ${floor}/ is built natively too: ${windows_home_${floor}}")
      endif()
      continue()
    endif()
    floor_of(${target} folder)
    if(folder STREQUAL floor OR folder IN_LIST uses_${floor})
      continue()
    endif()
    if(folder STREQUAL "")
      set(folder "no floor")
    else()
      set(folder "${folder}/")
    endif()
    list(APPEND faults "${at}: that is on ${folder}, but ${floor}/ may include only ${allowed}")
  endforeach()
endforeach()

# Names: no two headers of the tree share a file name, and every source in
# gauges/ goes with the header of its name (gauges/tanks.cpp with tanks.h).
set(header_names "")
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  if(NOT name MATCHES "\\.h$")
    continue()
  endif()
  string(TOLOWER "${name}" key)
  if(DEFINED header_${key})
    list(APPEND faults "${source}: a second header named ${name}, beside ${header_${key}}: rename one to say what it holds")
  else()
    set(header_${key} ${source})
  endif()
endforeach()
foreach(source IN LISTS sources)
  if(source MATCHES "^gauges/(.*)\\.cpp$")
    set(header gauges/${CMAKE_MATCH_1}.h)
    if(NOT EXISTS ${SOURCE_DIR}/${header})
      list(APPEND faults "${source}: no ${header} beside it: a gauge source goes with the header of its name")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes and names that break the floors of the source tree:\n  ${text}")
endif()
message(STATUS "layers: every include stays on its floor or goes down, and the portable floors include nothing of Windows")
