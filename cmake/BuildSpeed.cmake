# What keeps a cold build short (docs/ci.md has the figures).

# The compiler cache, when present. Precompiled headers are cached only when
# ccache may overlook their timestamps and predefined macros.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld links the large test and fuzz programs several times faster than the
# default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ENGINE_HAVE_LLD)
if(ENGINE_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(ENGINE_LINE_TABLES)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(line_tables -gline-tables-only)
  else()
    set(line_tables -g1)
  endif()
  foreach(lang C CXX)
    foreach(config RELWITHDEBINFO DEBUG)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1${line_tables}\\2" CMAKE_${lang}_FLAGS_${config} "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()

# Test programs: their own code is built without optimisation (the code under
# test keeps the build's), over one precompiled header each.
function(engine_test_program target)
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstring> <filesystem> <fstream> <functional> <memory> <string>
    <vector>)
endfunction()

# The engine's sources: nineteen lines in twenty of a source file's compiled
# text are standard headers. One precompiled header of the common ones per
# module reads them once; clang compiles a module about a third faster this
# way, gcc about a seventh.
function(engine_module_headers target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio> <cstdlib> <cstring>
    <deque> <filesystem> <fstream> <functional> <list> <map> <memory> <mutex> <optional> <set> <sstream> <string>
    <string_view> <thread> <unordered_map> <utility> <vector>)
endfunction()
