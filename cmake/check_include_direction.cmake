# Keeps the libraries layered: fails when a file under src/ includes a folder its library may not use.
#
#   cmake -DSOURCE_DIR=<the src folder> [-DJSON_ALLOWLIST=<file>] -P check_include_direction.cmake
#
# Every immediate subfolder of SOURCE_DIR is one library. A file of folder F may include
# "G/..." when G is F itself or G is named in the LIBS of F's tamrel_add_module() call (so linking a
# library and including it go together). On top of that, whatever the LIBS say:
#   - common includes no other folder; options includes only common; services only options and
#     common (no page, no widget library);
#   - no folder but main_interface includes main_interface (pages and dialogs reach the main window
#     through components/page_host.h);
#   - common, options and services include no Qt Widgets header (<QtWidgets/...>, <QWidget>,
#     <QLabel>, <QMessageBox>, ...: the widget headers in WIDGET_HEADERS below);
#   - only common, options and services read service JSON: no other folder includes
#     <nlohmann/json.hpp>, <nlohmann/json_fwd.hpp> or the JSON headers in JSON_HEADERS below. The
#     files that still do while the pages move onto the services layer are listed, one path under
#     SOURCE_DIR per line, in JSON_ALLOWLIST ("#" starts a comment); an entry that no longer needs
#     its place is named so the list can shrink.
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

# The folders that hold no widget and may read service JSON, and what each may include at most.
set(CORE_FOLDERS common options services)
set(CORE_ALLOWED_common common)
set(CORE_ALLOWED_options options common)
set(CORE_ALLOWED_services services options common)

# Qt Widgets headers (besides the QtWidgets/ prefix and the module header itself).
set(WIDGET_HEADERS
  QAbstractButton QAbstractItemDelegate QAbstractItemView QAbstractScrollArea QAbstractSlider
  QAbstractSpinBox QApplication QBoxLayout QButtonGroup QCalendarWidget QCheckBox QColorDialog
  QComboBox QCommandLinkButton QCompleter QDateEdit QDateTimeEdit QDialog QDialogButtonBox QDial
  QDockWidget QDoubleSpinBox QErrorMessage QFileDialog QFocusFrame QFontComboBox QFontDialog QFormLayout
  QFrame QGesture QGraphicsDropShadowEffect QGraphicsEffect QGraphicsItem QGraphicsOpacityEffect
  QGraphicsProxyWidget QGraphicsScene QGraphicsView QGraphicsWidget QGridLayout QGroupBox
  QHBoxLayout QHeaderView QInputDialog QItemDelegate QKeySequenceEdit QLabel QLayout QLayoutItem
  QLCDNumber QLineEdit QListView QListWidget QListWidgetItem QMainWindow QMdiArea QMdiSubWindow QMenu
  QMenuBar QMessageBox QPlainTextEdit QProgressBar QProgressDialog QPushButton QRadioButton
  QRubberBand QScrollArea QScrollBar QScroller QSizeGrip QSizePolicy QSlider QSpacerItem QSpinBox
  QSplashScreen QSplitter QStackedLayout QStackedWidget QStatusBar QStyle QStyleFactory QStyleOption
  QStyledItemDelegate QStylePainter QSystemTrayIcon QTabBar QTableView QTableWidget QTableWidgetItem
  QTabWidget QTextBrowser QTextEdit QToolBar QToolBox QToolButton QToolTip QTreeView QTreeWidget
  QTreeWidgetItem QTreeWidgetItemIterator QUndoView QVBoxLayout QWhatsThis QWidget QWidgetAction
  QWizard QWizardPage QtWidgets)

# The headers that read or write service JSON.
set(JSON_HEADERS
  nlohmann/json.hpp nlohmann/json_fwd.hpp common/reply_check.h common/service_client.h
  common/json_read.h common/json_text.h common/http_body.h components/service_call.h)

set(json_allowed_files "")
if(JSON_ALLOWLIST)
  if(NOT EXISTS "${JSON_ALLOWLIST}")
    message(FATAL_ERROR "check_include_direction: no allow-list file ${JSON_ALLOWLIST}")
  endif()
  file(STRINGS "${JSON_ALLOWLIST}" allow_lines)
  foreach(allow_line IN LISTS allow_lines)
    string(REGEX REPLACE "#.*" "" allow_line "${allow_line}")
    string(STRIP "${allow_line}" allow_line)
    if(NOT allow_line STREQUAL "")
      list(APPEND json_allowed_files "${allow_line}")
    endif()
  endforeach()
endif()
set(json_allowed_used "")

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
  if(folder IN_LIST CORE_FOLDERS)
    set(core_allowed ${CORE_ALLOWED_${folder}})
    list(FILTER allowed INCLUDE REGEX "^(${folder}|common|options|services)$")
    foreach(entry IN LISTS allowed)
      if(NOT entry IN_LIST core_allowed)
        list(REMOVE_ITEM allowed "${entry}")
      endif()
    endforeach()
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
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    set(refused_here "")
    foreach(include_line IN LISTS include_lines)
      set(reason "")
      if(include_line MATCHES "\"([^\"]*)\"")
        set(target "${CMAKE_MATCH_1}")
        set(quoted TRUE)
        # A name without a folder is a file of the includer's own folder.
        if(target MATCHES "/")
          set(json_name "${target}")
        else()
          set(json_name "${folder}/${target}")
        endif()
      elseif(include_line MATCHES "<([^>]*)>")
        set(target "${CMAKE_MATCH_1}")
        set(quoted FALSE)
        set(json_name "${target}")
      else()
        continue()
      endif()
      if(quoted AND target MATCHES "(^|/)\\.\\./")
        set(reason "climbs out of its folder with ../")
      elseif(quoted AND target MATCHES "^([A-Za-z0-9_]+)/"
             AND CMAKE_MATCH_1 IN_LIST folders AND NOT CMAKE_MATCH_1 IN_LIST allowed)
        set(reason "${folder} may not include ${CMAKE_MATCH_1} (allowed: ${allowed_text})")
      elseif(NOT quoted AND folder IN_LIST CORE_FOLDERS
             AND (target MATCHES "^QtWidgets(/|$)" OR target IN_LIST WIDGET_HEADERS))
        set(reason "${folder} may not include a Qt Widgets header")
      elseif(NOT folder IN_LIST CORE_FOLDERS AND json_name IN_LIST JSON_HEADERS)
        if(shown IN_LIST json_allowed_files)
          list(APPEND json_allowed_used "${shown}")
        else()
          set(reason "${folder} may not read service JSON (only common, options and services do)")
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
      message("${shown}:${line}: ${reason}: ${target}")
      math(EXPR violations "${violations} + 1")
    endforeach()
  endforeach()
endforeach()

# Entries of the allow-list that no longer include a JSON header (or are gone): the list can shrink.
foreach(allowed_file IN LISTS json_allowed_files)
  if(NOT allowed_file IN_LIST json_allowed_used)
    message(STATUS "Include direction: ${allowed_file} no longer needs its place in the JSON allow-list")
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the direction of the libraries (see above)")
endif()
message(STATUS "Include direction: ${SOURCE_DIR} is layered")
