# Helpers shared by every folder's CMakeLists.

# qvg_add_library(<name> DIRS <dir>... [EXCLUDE <file>...] [LINKS <target>...] [QT])
# A static library made of every .cpp/.h in the listed folders (not recursive,
# so a sub-folder can be a library of its own).  QT turns on moc/uic/rcc.
function(qvg_add_library name)
  cmake_parse_arguments(ARG "QT" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui"
         "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.cpp$|\\.h$|\\.ui$|\\.qrc$")
  _qvg_record_layer(${name} "${ARG_DIRS}" "${ARG_EXCLUDE}" "${ARG_LINKS}")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder whose sources have not arrived yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_LINKS} Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  qvg_unity_batches(${name})
  qvg_pch_use(${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} Threads::Threads)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  endif()
endfunction()

# Every library's folders and links, for the layer check (checklayers.py).
function(_qvg_record_layer name dirs excludes links)
  set(text "library ${name}\n")
  foreach(dir IN LISTS dirs)
    get_filename_component(abs "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" ABSOLUTE)
    string(APPEND text "dir ${abs}\n")
  endforeach()
  foreach(ex IN LISTS excludes)
    string(APPEND text "exclude ${ex}\n")
  endforeach()
  foreach(link IN LISTS links)
    if(link MATCHES "^qvg_")
      string(APPEND text "link ${link}\n")
    endif()
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY QVG_LAYER_MAP "${text}")
endfunction()

# Writes the map of every library added so far; call it after the last one.
function(qvg_write_layer_map)
  get_property(text GLOBAL PROPERTY QVG_LAYER_MAP)
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/qvg-layers.txt" CONTENT "${text}")
endfunction()

# qvg_add_test_suite(<folder> LINKS <target>... [REALTIME <gtest filter>] [HEAVY])
# One GoogleTest executable per tests/<folder>, every *_test.cpp in it.
# HEAVY: the suite's own code does heavy work (searches over many games), so
# it builds at QVG_TEST_HEAVY_FLAGS; the tests' shared precompiled header,
# built without optimisation, does not fit it, and one of its own would cost
# more than it saves.
# The tests the REALTIME filter names drive real engine programs at real
# time controls: they get the CTest label "realtime" (scripts/test gives
# only those one more run after a failure on a loaded machine).
function(qvg_add_test_suite folder)
  cmake_parse_arguments(ARG "QT;HEAVY" "REALTIME" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp")
  if(NOT sources)
    return()
  endif()
  set(name qvg_test_${folder})
  add_executable(${name} ${sources})
  qvg_unity_batches(${name})
  if(ARG_HEAVY AND QVG_TEST_HEAVY_FLAGS)
    target_compile_options(${name} PRIVATE ${QVG_TEST_HEAVY_FLAGS})
  else()
    qvg_pch_use(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} qvg_testsupport GTest::gtest GTest::gtest_main)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  if(ARG_REALTIME)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${ARG_REALTIME}"
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_REALTIME}"
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS realtime)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# qvg_unity_batches(<target>)
# Compiles the target's .cpp files in batches of QVG_UNITY_BATCH: GoogleTest,
# Qt and the managers' headers are parsed and their templates instantiated
# once per batch instead of once per file.  Helpers in anonymous namespaces
# and file-local statics therefore need names unique within their library or
# test folder.  The batch files include
# their members by paths relative to the source folder (CMake's own unity
# build writes absolute ones), so a clone in another folder hits the compiler
# cache.
function(qvg_unity_batches target)
  if(NOT QVG_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(SORT sources)
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  # As many batches as QVG_UNITY_BATCH needs, filled evenly.
  math(EXPR nbatches "(${count} + ${QVG_UNITY_BATCH} - 1) / ${QVG_UNITY_BATCH}")
  set(batches)
  set(text "")
  set(index 0)
  set(position 0)
  foreach(src IN LISTS sources)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR position "${position} + 1")
    math(EXPR next "(${position} * ${nbatches}) / ${count}")
    if(NOT next EQUAL index)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch${index}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}")
      list(APPEND batches "${batch}")
      set(text "")
      set(index ${next})
    endif()
  endforeach()
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  # GCC takes an included file for a header and warns of every test whose
  # fixture lives in the anonymous namespace.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
