# Small helpers shared by the module folders.

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt,
# in alphabetical order, or the folders named in ORDER first.
function(tamrel_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "ORDER" ${ARGN})
  set(done "")
  foreach(dir IN LISTS ARG_ORDER)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
      list(APPEND done ${dir})
    endif()
  endforeach()
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt"
       AND NOT child IN_LIST done)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tamrel_add_module(<name> LIBS <libraries...> [EXCLUDE <file names...>] [EXTRA <paths...>])
# One static library from every .cpp/.h in the current folder and its subfolders,
# less the EXCLUDE file names, plus the EXTRA sources.
function(tamrel_add_module name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tamrel_add_tests(LIBS <libraries...> [ENV <VAR=value>...])
# One Qt Test executable, and one CTest test, per tst_*.cpp file of the current folder.
# Tests run from the program folder with the offscreen platform; each test makes its own
# temporary HOME (tests/support/temp_home.h).
function(tamrel_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    set(target "${folder}_${test_name}")
    add_executable(${target} "${test_source}")
    target_link_libraries(${target} PRIVATE test_support Qt6::Test ${ARG_LIBS})
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${TAMREL_PROGRAM_DIR}")
    set_tests_properties(${target} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
  endforeach()
endfunction()
