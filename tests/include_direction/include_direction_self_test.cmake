# Runs the include-direction check on two small trees written here: a layered one, which must pass,
# and one with a refused include of each kind, which must fail and name each file and line.
#   cmake -DCHECK_SCRIPT=<check_include_direction.cmake> -DWORK_DIR=<scratch folder> -P <this file>
cmake_minimum_required(VERSION 3.25)

function(write_tree root)
  file(REMOVE_RECURSE "${root}")
  # ARGN: pairs of relative path and content.
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} path)
    list(GET args ${j} content)
    file(WRITE "${root}/${path}" "${content}")
  endforeach()
endfunction()

function(run_check root out_rc out_text)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" -P "${CHECK_SCRIPT}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")

# A layered tree: pages below main_interface, a comment line in LIBS, a page not yet in the tree.
write_tree("${WORK_DIR}/good"
  "main.cpp" "#include \"main_interface/start.h\"\n"
  "common/CMakeLists.txt" "tamrel_add_module(common LIBS Qt6::Core)\n"
  "common/a.h" "#pragma once\n#include \"common/b.h\"\n#include <QString>\n"
  "common/b.h" "#pragma once\n"
  "components/CMakeLists.txt" "tamrel_add_module(components LIBS common Qt6::Widgets\n  EXCLUDE x.h)\n"
  "components/page_host.h" "#pragma once\n#include \"common/a.h\"\n#include \"page_host_detail.h\"\n"
  "fund_page/CMakeLists.txt" "tamrel_add_module(fund_page LIBS\n  # the host\n  components common)\n"
  "fund_page/sub/page.cpp" "#include \"components/page_host.h\"\n#include \"fund_page/sub/page.h\"\n"
  "main_interface/CMakeLists.txt" "tamrel_add_module(main_interface LIBS fund_page components common)\n"
  "main_interface/start.h" "#pragma once\n#include \"fund_page/sub/page.h\"\n#if __has_include(\"later_page/w.h\")\n#include \"later_page/w.h\"\n#endif\n")
run_check("${WORK_DIR}/good" rc text)
if(NOT rc EQUAL 0)
  list(APPEND failures "the layered tree was refused:\n${text}")
endif()

# One refused include of each kind.
write_tree("${WORK_DIR}/bad"
  "common/CMakeLists.txt" "tamrel_add_module(common LIBS components Qt6::Core)\n"
  "common/a.h" "#pragma once\n#include <QString>\n#include \"components/w.h\"\n"
  "components/CMakeLists.txt" "tamrel_add_module(components LIBS common Qt6::Widgets)\n"
  "components/w.h" "#pragma once\n#include \"common/a.h\"\n#include \"options/o.h\"\n  #  include \"options/o.h\"\n#include \"options/o.h\"\n"
  "options/CMakeLists.txt" "tamrel_add_module(options LIBS common)\n"
  "options/o.h" "#pragma once\n#include \"../common/a.h\"\n"
  "fund_page/CMakeLists.txt" "tamrel_add_module(fund_page LIBS main_interface components common)\n"
  "fund_page/page.cpp" "// page\n#include \"components/w.h\"\n#include \"main_interface/main_window.h\"\n"
  "main_interface/CMakeLists.txt" "tamrel_add_module(main_interface LIBS components common)\n"
  "main_interface/main_window.h" "#pragma once\n#include \"fund_page/page.h\"\n")
run_check("${WORK_DIR}/bad" rc text)
if(rc EQUAL 0)
  list(APPEND failures "the tree with refused includes passed:\n${text}")
endif()
foreach(expected IN ITEMS
        "common/a.h:3: common may not include components"
        "components/w.h:3: components may not include options"
        "components/w.h:4: components may not include options"
        "components/w.h:5: components may not include options"
        "options/o.h:2: climbs out of its folder"
        "fund_page/page.cpp:3: fund_page may not include main_interface"
        "main_interface/main_window.h:2: main_interface may not include fund_page"
        "7 include(s) against the direction")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failures "missing from the report: ${expected}")
  endif()
endforeach()

# A missing source folder is an error, not a pass.
run_check("${WORK_DIR}/no_such_folder" rc text)
if(rc EQUAL 0)
  list(APPEND failures "a missing source folder passed")
endif()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "${report}")
endif()
message(STATUS "include direction check: refuses and accepts as it should")
