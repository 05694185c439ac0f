# Precompiled system headers (QVG_PCH).  Parsing the standard library, Qt,
# jsoncpp and GoogleTest takes over half of a batch's compile time; each
# kind of target parses them once, in a header that a few donor targets
# build and the others reuse.  Only system headers go in, so a change to one
# of our own headers rebuilds only the files that include it, and a file
# still has to include every one of our headers it uses.  A header built
# with a macro the user lacks is rejected by GCC (-Winvalid-pch), so each
# donor has only the definitions that every user of its kind has, and the
# same -fPIC or -fPIE.

set(QVG_PCH_STD
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef>
  <cstdint> <cstdio> <cstdlib> <cstring> <ctime> <deque> <fstream>
  <functional> <map> <memory> <mutex> <set> <sstream> <string> <thread>
  <unordered_map> <utility> <vector> <json/value.h>)
set(QVG_PCH_QTCORE
  <QString> <QStringList> <QList> <QMap> <QSet> <QVector> <QVariant>
  <QObject> <QTimer> <QFile> <QFileInfo> <QDir> <QCoreApplication>
  <QMutex> <QPointer> <QUrl> <QEvent> <QSettings>)
set(QVG_PCH_WIDGETS
  <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QGridLayout>
  <QFormLayout> <QPushButton> <QToolButton> <QCheckBox> <QComboBox>
  <QSpinBox> <QLineEdit> <QTableView> <QHeaderView> <QDialogButtonBox>
  <QSplitter> <QFrame> <QRadioButton> <QPainter> <QColor> <QFont>
  <QPixmap> <QApplication> <QMenu> <QAction> <QPlainTextEdit>
  <QAbstractItemModel> <QItemSelectionModel> <QStyledItemDelegate>
  <QTabWidget> <QSignalBlocker>)
set(QVG_PCH_TEST <gtest/gtest.h> <filesystem>)
set(QVG_PCH_BENCH
  <QTemporaryDir> <QElapsedTimer> <QProcess> <QEventLoop> <QThread>
  <iostream> <random>)

# qvg_pch_use(<target>)
# Marks a library or test program for a shared precompiled header; the kind
# is chosen in qvg_pch_assign() once every target exists.
function(qvg_pch_use target)
  if(QVG_PCH)
    set_property(GLOBAL APPEND PROPERTY QVG_PCH_USERS ${target})
  endif()
endfunction()

# qvg_pch_donor(<name> <headers> [PIE] LINKS <target>...)
# An object library that only builds the header for its kind.
function(qvg_pch_donor name headers)
  cmake_parse_arguments(ARG "PIE" "" "LINKS" ${ARGN})
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Builds the precompiled header only.\n")
  add_library(${name} OBJECT "${source}")
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_precompile_headers(${name} PRIVATE ${headers})
  if(ARG_PIE)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE -fPIE)
  endif()
endfunction()

# The libraries' donors (their flags: the top folder's).
function(qvg_pch_library_donors)
  if(NOT QVG_PCH)
    return()
  endif()
  qvg_pch_donor(qvg_pch_lib_std "${QVG_PCH_STD}" LINKS PkgConfig::JSONCPP)
  qvg_pch_donor(qvg_pch_lib_qtcore "${QVG_PCH_STD};${QVG_PCH_QTCORE}"
                LINKS PkgConfig::JSONCPP Qt5::Core)
  qvg_pch_donor(qvg_pch_lib_widgets "${QVG_PCH_STD};${QVG_PCH_QTCORE};${QVG_PCH_WIDGETS}"
                LINKS PkgConfig::JSONCPP Qt5::Widgets)
endfunction()

# The test programs' donors (the tests folder's flags, executables' -fPIE).
function(qvg_pch_test_donors)
  if(NOT QVG_PCH)
    return()
  endif()
  qvg_pch_donor(qvg_pch_test_std "${QVG_PCH_STD};${QVG_PCH_TEST}" PIE
                LINKS PkgConfig::JSONCPP GTest::gtest)
  qvg_pch_donor(qvg_pch_test_qtcore "${QVG_PCH_STD};${QVG_PCH_TEST};${QVG_PCH_QTCORE}" PIE
                LINKS PkgConfig::JSONCPP GTest::gtest Qt5::Core)
  qvg_pch_donor(qvg_pch_test_widgets "${QVG_PCH_STD};${QVG_PCH_TEST};${QVG_PCH_QTCORE};${QVG_PCH_WIDGETS}" PIE
                LINKS PkgConfig::JSONCPP GTest::gtest Qt5::Widgets)
endfunction()

# The benchmark driver: one target of its own kind (the libraries' flags
# without debug information, an executable's -fPIE) and many files outside
# batches, so it builds its own header.
function(qvg_pch_bench target)
  if(NOT QVG_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    ${QVG_PCH_STD} ${QVG_PCH_QTCORE} ${QVG_PCH_WIDGETS} ${QVG_PCH_BENCH})
endfunction()

# Sets <var> to TRUE when <target>'s compile definitions come with <wanted>:
# its own links, then what those pass on (not their link-only ones).
function(_qvg_pch_brings target wanted var)
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  set(found FALSE)
  while(queue)
    list(POP_FRONT queue item)
    if(NOT item OR item IN_LIST seen OR item MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    if(item STREQUAL wanted)
      set(found TRUE)
      break()
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# qvg_pch_assign(): gives each marked target the header of its kind.
function(qvg_pch_assign)
  if(NOT QVG_PCH)
    return()
  endif()
  get_property(users GLOBAL PROPERTY QVG_PCH_USERS)
  foreach(target IN LISTS users)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(prefix qvg_pch_test)
    else()
      set(prefix qvg_pch_lib)
    endif()
    _qvg_pch_brings(${target} Qt5::Widgets widgets)
    _qvg_pch_brings(${target} Qt5::Core qtcore)
    if(widgets)
      set(kind widgets)
    elseif(qtcore)
      set(kind qtcore)
    else()
      set(kind std)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${prefix}_${kind})
  endforeach()
endfunction()
