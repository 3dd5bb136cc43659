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

# tamrel_add_module(<name> [CORE] LIBS <libraries...> [EXCLUDE <file names...>] [EXTRA <paths...>])
# One static library from every .cpp/.h in the current folder and its subfolders,
# less the EXCLUDE file names, plus the EXTRA sources. A CORE library links no Qt Widgets and
# compiles with the core precompiled header.
function(tamrel_add_module name)
  cmake_parse_arguments(ARG "CORE" "" "LIBS;EXCLUDE;EXTRA" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(ARG_CORE)
    # A core library stays free of Qt Widgets, also through the libraries it links.
    get_property(core_modules GLOBAL PROPERTY TAMREL_CORE_MODULES)
    get_property(all_modules GLOBAL PROPERTY TAMREL_MODULES)
    foreach(lib IN LISTS ARG_LIBS)
      if(lib STREQUAL "Qt6::Widgets" OR (lib IN_LIST all_modules AND NOT lib IN_LIST core_modules))
        message(FATAL_ERROR "${name} is a core library and may not link ${lib}")
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TAMREL_CORE_MODULES ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY TAMREL_MODULES ${name})
  add_library(${name} STATIC ${sources} ${ARG_EXTRA})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  # In a tree built before, a header added to the folder (the glob finds it as the tree configures
  # again) runs the moc step again: its own dependencies are the headers it read last time, so a new
  # Q_OBJECT class would otherwise be left without its meta-object code.
  set(headers ${sources})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  set(known_headers_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_headers.txt")
  set(known_headers "")
  if(EXISTS "${known_headers_file}")
    file(READ "${known_headers_file}" known_headers)
  endif()
  if(NOT known_headers STREQUAL "${headers}")
    file(WRITE "${known_headers_file}" "${headers}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
  endif()
  if(ARG_CORE)
    tamrel_use_pch(${name} CORE)
  else()
    tamrel_use_pch(${name})
  endif()
endfunction()

# tamrel_add_tests(LIBS <libraries...> [ENV <VAR=value>...] [WAITING <tst_name>...])
# One Qt Test executable, and one CTest test, per tst_*.cpp file of the current folder.
# Tests run from the program folder with the offscreen platform; each test makes its own
# temporary HOME (tests/support/temp_home.h). WAITING names the tests that spend most of their time
# waiting for time-outs and late replies, with little processor time: CTest starts them first, so
# their waits pass while the other tests run.
function(tamrel_add_tests)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV;WAITING" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  foreach(test_source IN LISTS tests)
    get_filename_component(test_name "${test_source}" NAME_WE)
    set(target "${folder}_${test_name}")
    add_executable(${target} "${test_source}")
    target_link_libraries(${target} PRIVATE test_support Qt6::Test ${ARG_LIBS})
    tamrel_use_pch(${target} TEST)
    # The test includes its own moc output, so the generated file that collects the rest is empty:
    # loading the precompiled header would cost it seconds for nothing.
    set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY "${TAMREL_PROGRAM_DIR}")
    set_tests_properties(${target} PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${ARG_ENV}")
    if(test_name IN_LIST ARG_WAITING)
      set_tests_properties(${target} PROPERTIES COST 1000)
    endif()
  endforeach()
endfunction()

# Qt Test defines QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR on every user as the target's own
# absolute folders, for QFINDTESTDATA, which the tests do not use. Left in, they make each test
# compile differ per target (the shared precompiled header would not load) and per checkout (the
# compiler cache, shared with CCACHE_BASEDIR, would miss every test source of another work tree).
if(TARGET Qt6::Test)
  get_target_property(qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(BUILD|SOURCE)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${qt_test_definitions}")
endif()

# Precompiled headers: the Qt, nlohmann and standard headers nearly every file includes are
# compiled once into tamrel_pch (widget libraries, the program), once into tamrel_core_pch (the
# libraries without Qt Widgets: common, options, services) and once into tamrel_test_pch (tests,
# with Qt Test), and every target reuses one of them. Headers here must be found on every user's
# include path (Qt Core, Gui, Network, and Widgets but for the core one; nlohmann), so Sql, Charts and
# the like stay out.
option(TAMREL_USE_PCH "Precompile the common Qt and nlohmann headers" ON)
set(TAMREL_CORE_PCH_HEADERS
  <QtGlobal> <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QSet>
  <QVariant> <QPointer> <QTimer> <QDate> <QDateTime> <QFile> <QDir> <QFileInfo> <QUrl> <QUrlQuery>
  <QThread> <QMutex> <QCoreApplication> <QSettings> <QRegularExpression>
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <nlohmann/json.hpp>
  <algorithm> <atomic> <cmath> <functional> <memory> <mutex> <optional> <string> <utility> <vector>)
set(TAMREL_PCH_HEADERS
  <QtGlobal> <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QMap> <QSet>
  <QVariant> <QPointer> <QTimer> <QDate> <QDateTime> <QFile> <QDir> <QFileInfo> <QUrl> <QUrlQuery>
  <QThread> <QMutex> <QCoreApplication> <QSettings> <QRegularExpression>
  <QColor> <QFont> <QIcon> <QPixmap> <QPainter>
  <QApplication> <QWidget> <QDialog> <QMainWindow> <QLabel> <QPushButton> <QLineEdit> <QTextEdit>
  <QBoxLayout> <QTreeWidget> <QMenu> <QAction>
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
  <nlohmann/json.hpp>
  <algorithm> <atomic> <cmath> <functional> <memory> <mutex> <optional> <string> <utility> <vector>)

if(TAMREL_USE_PCH)
  add_library(tamrel_core_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
  target_link_libraries(tamrel_core_pch PRIVATE
    Qt6::Core Qt6::Gui Qt6::Network nlohmann_json::nlohmann_json)
  target_precompile_headers(tamrel_core_pch PRIVATE ${TAMREL_CORE_PCH_HEADERS})
  set_target_properties(tamrel_core_pch PROPERTIES AUTOMOC OFF)

  add_library(tamrel_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
  target_link_libraries(tamrel_pch PRIVATE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network nlohmann_json::nlohmann_json)
  target_precompile_headers(tamrel_pch PRIVATE ${TAMREL_PCH_HEADERS})
  set_target_properties(tamrel_pch PROPERTIES AUTOMOC OFF)

  add_library(tamrel_test_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
  target_link_libraries(tamrel_test_pch PRIVATE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test nlohmann_json::nlohmann_json)
  target_precompile_headers(tamrel_test_pch PRIVATE ${TAMREL_PCH_HEADERS} <QTest> <QSignalSpy>)
  set_target_properties(tamrel_test_pch PROPERTIES AUTOMOC OFF)
endif()

# Without the shared headers, the tests may still precompile the one header every test source
# includes, <QTest> (with Qt Gui and Widgets it carries much of both): about 2 of a test source's
# 4-6 s at -O0. The libraries are still compiled without any, so they prove their includes; a test
# source sees <QTest> from its first line.
option(TAMREL_TEST_PCH "Precompile <QTest> for the tests when TAMREL_USE_PCH is off" OFF)
if(TAMREL_TEST_PCH AND NOT TAMREL_USE_PCH)
  add_library(tamrel_qtest_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp")
  target_link_libraries(tamrel_qtest_pch PRIVATE
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Test nlohmann_json::nlohmann_json)
  target_precompile_headers(tamrel_qtest_pch PRIVATE <QTest>)
  set_target_properties(tamrel_qtest_pch PROPERTIES AUTOMOC OFF)
endif()

# tamrel_use_pch(<target> [TEST|CORE]): the target compiles with a shared precompiled header.
# The target must link Qt Widgets and Network (and Qt Test with TEST), as the header's target does;
# with CORE, Qt Core, Gui and Network and no Widgets.
function(tamrel_use_pch target)
  cmake_parse_arguments(ARG "TEST;CORE" "" "" ${ARGN})
  if(NOT TAMREL_USE_PCH)
    if(ARG_TEST AND TAMREL_TEST_PCH)
      target_precompile_headers(${target} REUSE_FROM tamrel_qtest_pch)
    endif()
    return()
  endif()
  if(ARG_CORE)
    target_precompile_headers(${target} REUSE_FROM tamrel_core_pch)
  elseif(ARG_TEST)
    target_precompile_headers(${target} REUSE_FROM tamrel_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM tamrel_pch)
  endif()
endfunction()
