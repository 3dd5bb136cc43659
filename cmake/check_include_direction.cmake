# Keeps the libraries layered: fails when a file under src/ includes a folder its library may not use.
#
#   cmake -DSOURCE_DIR=<the src folder> -P check_include_direction.cmake
#
# Every immediate subfolder of SOURCE_DIR is one library. A file of folder F may include
# "G/..." when G is F itself or G is named in the LIBS of F's tamrel_add_module() call (so linking a
# library and including it go together). On top of that, whatever the LIBS say:
#   - common includes no other folder;
#   - no folder but main_interface includes main_interface (pages and dialogs reach the main window
#     through components/page_host.h).
# A quoted include that climbs out of its folder ("../") is refused everywhere. Includes of a folder
# that does not exist under SOURCE_DIR are skipped: they are the __has_include blocks of pages not yet
# in the tree, which cannot be compiled in anyway; once the folder exists, its library must be linked.
# Files directly in SOURCE_DIR (the executable's main.cpp) are not checked.
#
# Each refused include is listed as <path>:<line>: ..., and the script fails.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "check_include_direction: give -DSOURCE_DIR=<src folder> (got '${SOURCE_DIR}')")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# The library folders.
file(GLOB children LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(folders "")
foreach(child IN LISTS children)
  if(IS_DIRECTORY "${SOURCE_DIR}/${child}")
    list(APPEND folders "${child}")
  endif()
endforeach()
list(SORT folders)

# The folders a library names in its LIBS.
function(libs_of folder out_var)
  set(result "")
  set(cmake_file "${SOURCE_DIR}/${folder}/CMakeLists.txt")
  if(EXISTS "${cmake_file}")
    file(READ "${cmake_file}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    if(text MATCHES "tamrel_add_module[ \t]*\\(([^)]*)\\)")
      string(REGEX REPLACE "[ \t\r\n]+" ";" args "${CMAKE_MATCH_1}")
      set(in_libs FALSE)
      foreach(arg IN LISTS args)
        if(arg STREQUAL "LIBS")
          set(in_libs TRUE)
        elseif(arg STREQUAL "EXCLUDE" OR arg STREQUAL "EXTRA")
          set(in_libs FALSE)
        elseif(in_libs AND arg IN_LIST folders)
          list(APPEND result "${arg}")
        endif()
      endforeach()
    endif()
  endif()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()

# 1-based line number of the `occurrence`-th line equal to `line_text` in `content`.
function(line_number_of content line_text occurrence out_var)
  set(offset 0)
  set(rest "${content}")
  foreach(i RANGE 1 ${occurrence})
    string(FIND "${rest}" "${line_text}" found)
    if(found EQUAL -1)
      set(${out_var} "?" PARENT_SCOPE)
      return()
    endif()
    math(EXPR offset "${offset} + ${found}")
    if(i LESS occurrence)
      string(LENGTH "${line_text}" skip)
      math(EXPR offset "${offset} + ${skip}")
      string(SUBSTRING "${content}" ${offset} -1 rest)
    endif()
  endforeach()
  string(SUBSTRING "${content}" 0 ${offset} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${out_var} ${line} PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(folder IN LISTS folders)
  libs_of("${folder}" allowed)
  list(APPEND allowed "${folder}")
  if(folder STREQUAL "common")
    set(allowed common)
  endif()
  if(NOT folder STREQUAL "main_interface")
    list(REMOVE_ITEM allowed main_interface)
  endif()
  list(REMOVE_DUPLICATES allowed)
  list(JOIN allowed ", " allowed_text)

  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp"
       "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.cc")
  list(SORT files)
  foreach(file IN LISTS files)
    file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(refused_here "")
    foreach(include_line IN LISTS include_lines)
      set(reason "")
      if(include_line MATCHES "\"([^\"]*)\"")
        set(target "${CMAKE_MATCH_1}")
      else()
        continue()
      endif()
      if(target MATCHES "(^|/)\\.\\./")
        set(reason "climbs out of its folder with ../")
      elseif(target MATCHES "^([A-Za-z0-9_]+)/")
        set(included "${CMAKE_MATCH_1}")
        if(included IN_LIST folders AND NOT included IN_LIST allowed)
          set(reason "${folder} may not include ${included} (allowed: ${allowed_text})")
        endif()
      endif()
      if(reason STREQUAL "")
        continue()
      endif()
      # Which occurrence of this exact line it is in the file, for the line number.
      list(APPEND refused_here "${include_line}")
      set(occurrence 0)
      foreach(entry IN LISTS refused_here)
        if(entry STREQUAL include_line)
          math(EXPR occurrence "${occurrence} + 1")
        endif()
      endforeach()
      file(READ "${file}" content)
      line_number_of("${content}" "${include_line}" ${occurrence} line)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      message("${shown}:${line}: ${reason}: ${target}")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the direction of the libraries (see above)")
endif()
message(STATUS "Include direction: ${SOURCE_DIR} is layered")
