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

# ARGN: the JSON allow-list file, if any.
function(run_check root out_rc out_text)
  set(allowlist_arg "")
  if(ARGN)
    set(allowlist_arg "-DJSON_ALLOWLIST=${ARGN}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${root}" ${allowlist_arg} -P "${CHECK_SCRIPT}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")

# A layered tree: pages below main_interface, a comment line in LIBS, a page not yet in the tree;
# services between the pages and common/options, JSON read below the pages, widgets above them, and
# a page that still reads JSON on the allow-list.
write_tree("${WORK_DIR}/good"
  "main.cpp" "#include \"main_interface/start.h\"\n#include <nlohmann/json.hpp>\n"
  "common/CMakeLists.txt" "tamrel_add_module(common CORE LIBS Qt6::Core)\n"
  "common/a.h" "#pragma once\n#include \"common/b.h\"\n#include <QString>\n#include <QColor>\n"
  "common/b.h" "#pragma once\n#include <nlohmann/json.hpp>\n"
  "common/json_read.h" "#pragma once\n#include <nlohmann/json_fwd.hpp>\n"
  "options/CMakeLists.txt" "tamrel_add_module(options CORE LIBS common Qt6::Sql)\n"
  "options/o.h" "#pragma once\n#include \"common/json_read.h\"\n#include <QSqlQuery>\n"
  "services/CMakeLists.txt" "tamrel_add_module(services CORE LIBS options common)\n"
  "services/records.h" "#pragma once\n#include \"options/o.h\"\n#include <QNetworkReply>\n"
  "services/records.cpp" "#include \"services/records.h\"\n#include \"common/json_read.h\"\n#include <nlohmann/json.hpp>\n"
  "components/CMakeLists.txt" "tamrel_add_module(components LIBS services common Qt6::Widgets\n  EXCLUDE x.h)\n"
  "components/page_host.h" "#pragma once\n#include \"common/a.h\"\n#include \"page_host_detail.h\"\n#include <QWidget>\n"
  "fund_page/CMakeLists.txt" "tamrel_add_module(fund_page LIBS\n  # the host\n  services components common)\n"
  "fund_page/sub/page.cpp" "#include \"components/page_host.h\"\n#include \"fund_page/sub/page.h\"\n#include \"services/records.h\"\n#include <QtWidgets/QLabel>\n"
  "fund_page/old_page.cpp" "#include \"common/json_read.h\"\n#include <nlohmann/json.hpp>\n"
  "main_interface/CMakeLists.txt" "tamrel_add_module(main_interface LIBS fund_page components common)\n"
  "main_interface/start.h" "#pragma once\n#include \"fund_page/sub/page.h\"\n#if __has_include(\"later_page/w.h\")\n#include \"later_page/w.h\"\n#endif\n"
  "allowlist.txt" "# still reading JSON\nfund_page/old_page.cpp\n  fund_page/sub/page.cpp  # moved already\n")
file(RENAME "${WORK_DIR}/good/allowlist.txt" "${WORK_DIR}/good_allowlist.txt")
run_check("${WORK_DIR}/good" rc text "${WORK_DIR}/good_allowlist.txt")
if(NOT rc EQUAL 0)
  list(APPEND failures "the layered tree was refused:\n${text}")
endif()
# The entry that no longer includes JSON is named, the other is not.
string(FIND "${text}" "fund_page/sub/page.cpp no longer needs its place" at)
if(at EQUAL -1)
  list(APPEND failures "the spare allow-list entry was not named:\n${text}")
endif()
string(FIND "${text}" "fund_page/old_page.cpp no longer" at)
if(NOT at EQUAL -1)
  list(APPEND failures "a needed allow-list entry was named as spare:\n${text}")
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
set(bad_text "${text}")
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
  string(FIND "${bad_text}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failures "missing from the report: ${expected}")
  endif()
endforeach()

# The services layer and the JSON rule: services reaches no page or widget library even when its
# LIBS name one, the core folders include no Qt Widgets header, and a file outside them that reads
# JSON is refused unless the allow-list names it.
write_tree("${WORK_DIR}/layer"
  "common/CMakeLists.txt" "tamrel_add_module(common CORE LIBS Qt6::Core)\n"
  "common/json_text.h" "#pragma once\n#include <nlohmann/json_fwd.hpp>\n#include <QMessageBox>\n"
  "options/CMakeLists.txt" "tamrel_add_module(options CORE LIBS common Qt6::Sql)\n"
  "options/o.h" "#pragma once\n#include <QtWidgets/QLabel>\n#include <QSqlQuery>\n"
  "services/CMakeLists.txt" "tamrel_add_module(services CORE LIBS fund_page components options common)\n"
  "services/s.cpp" "#include \"fund_page/page.h\"\n#include \"components/w.h\"\n#include <QWidget>\n  #  include <QtWidgets>\n#include <QLabel>\n"
  "components/CMakeLists.txt" "tamrel_add_module(components LIBS services common Qt6::Widgets)\n"
  "components/service_call.h" "#pragma once\n#include \"common/json_text.h\"\n"
  "components/w.h" "#pragma once\n#include \"service_call.h\"\n#include <QWidget>\n"
  "fund_page/CMakeLists.txt" "tamrel_add_module(fund_page LIBS services components common)\n"
  "fund_page/page.h" "#pragma once\n#include \"services/s.h\"\n#include <nlohmann/json.hpp>\n"
  "fund_page/page.cpp" "#include \"fund_page/page.h\"\n#include <nlohmann/json_fwd.hpp>\n#include \"common/http_body.h\"\n#include \"components/service_call.h\"\n"
  "fund_page/allowed.cpp" "#include <nlohmann/json.hpp>\n"
  "allowlist.txt" "fund_page/allowed.cpp\n")
file(RENAME "${WORK_DIR}/layer/allowlist.txt" "${WORK_DIR}/layer_allowlist.txt")
run_check("${WORK_DIR}/layer" rc text "${WORK_DIR}/layer_allowlist.txt")
if(rc EQUAL 0)
  list(APPEND failures "the tree against the services layer passed:\n${text}")
endif()
foreach(expected IN ITEMS
        "common/json_text.h:3: common may not include a Qt Widgets header: QMessageBox"
        "options/o.h:2: options may not include a Qt Widgets header: QtWidgets/QLabel"
        "services/s.cpp:1: services may not include fund_page"
        "services/s.cpp:2: services may not include components"
        "services/s.cpp:3: services may not include a Qt Widgets header: QWidget"
        "services/s.cpp:4: services may not include a Qt Widgets header: QtWidgets"
        "services/s.cpp:5: services may not include a Qt Widgets header: QLabel"
        "components/service_call.h:2: components may not read service JSON"
        "components/w.h:2: components may not read service JSON"
        "fund_page/page.h:3: fund_page may not read service JSON"
        "fund_page/page.cpp:2: fund_page may not read service JSON"
        "fund_page/page.cpp:3: fund_page may not read service JSON"
        "fund_page/page.cpp:4: fund_page may not read service JSON"
        "13 include(s) against the direction")
  string(FIND "${text}" "${expected}" at)
  if(at EQUAL -1)
    list(APPEND failures "missing from the report: ${expected}")
  endif()
endforeach()
string(FIND "${text}" "fund_page/allowed.cpp" at)
if(NOT at EQUAL -1)
  list(APPEND failures "an allowed file was refused:\n${text}")
endif()

# A missing allow-list file is an error, not a pass.
run_check("${WORK_DIR}/good" rc text "${WORK_DIR}/no_such_allowlist.txt")
if(rc EQUAL 0)
  list(APPEND failures "a missing allow-list file passed")
endif()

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
