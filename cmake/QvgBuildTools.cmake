# The compiler cache's launcher and the linker, chosen once for the whole build.

# qvg_ccache_launcher(<var>)
# Writes a launcher script for ccache into the build folder and sets <var> to
# it.  Paths below the source folder reach the cache relative to the build
# folder and the build folder stays out of the hash, so a clone in another
# folder hits the same entries.  The precompiled headers are built during
# the build, so their times and definitions must not keep the files that
# use them out of the cache.  A shell script costs a fraction of
# "cmake -E env" per compile.
function(qvg_ccache_launcher var)
  set(script "${PROJECT_BINARY_DIR}/ccache-launch")
  file(CONFIGURE OUTPUT "${script}" @ONLY CONTENT
"#!/bin/sh
CCACHE_BASEDIR='@PROJECT_SOURCE_DIR@' CCACHE_NOHASHDIR=1 \\
CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime exec '@QVG_CCACHE@' \"$@\"
")
  file(CHMOD "${script}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${var} "${script}" PARENT_SCOPE)
endfunction()

# Links with mold, else lld, where Debian has installed one (the default
# linker spends most of a test program's link on the libraries' debug
# information); QVG_LINKER names one, "default" keeps the compiler's own.
function(qvg_choose_linker)
  set(QVG_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, gold, default); empty picks mold, then lld")
  if(QVG_LINKER STREQUAL "default")
    return()
  endif()
  set(candidates mold lld)
  if(QVG_LINKER)
    set(candidates ${QVG_LINKER})
  endif()
  include(CheckLinkerFlag)
  foreach(ld IN LISTS candidates)
    check_linker_flag(CXX "-fuse-ld=${ld}" QVG_HAVE_LINKER_${ld})
    if(QVG_HAVE_LINKER_${ld})
      add_link_options("-fuse-ld=${ld}")
      message(STATUS "Linker: ${ld}")
      return()
    endif()
  endforeach()
  if(QVG_LINKER)
    message(FATAL_ERROR "QVG_LINKER=${QVG_LINKER} does not link here")
  endif()
endfunction()
