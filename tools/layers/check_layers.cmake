# Checks the include lines of ROOT/src against the layer order:
#   cmake -DROOT=<dir holding src/> -P check_layers.cmake
# A layer includes only its own headers and those of the layers below it.
# Backend folders (src/host/<backend>/) are reached only from their own backend,
# from the other backends for host/common/, and from app/, which picks the
# backend; server/ (the online boards' program, above app/) likewise reaches
# its own backend, host/server/. Headers other than the C and C++ standard
# libraries (SDL, GL, AL, SQLite, libpng, zlib, tinyxml2, POSIX, ...) belong in
# the backends alone.
# Every offending line is printed as file:line; the script fails if there is one.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<dir holding src/> -P check_layers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${ROOT}/src")
  message(FATAL_ERROR "no src/ folder under ${ROOT}")
endif()

set(_layers host foundation runtime render actions tilemap media game records screens shell app server)

# C++ (to C++23) and C standard library headers: allowed everywhere. cxxabi.h is
# the compiler's own ABI header (name demangling), shipped by every toolchain we build with.
set(_std_headers
  algorithm any array atomic barrier bit bitset cassert ccomplex cctype cerrno cfenv cfloat charconv
  chrono cinttypes ciso646 climits clocale cmath codecvt compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
  deque exception execution expected filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory
  memory_resource mutex new numbers numeric optional ostream print queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span spanstream sstream stack
  stacktrace stdexcept stop_token streambuf string string_view strstream syncstream system_error
  thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
  vector version
  assert.h ctype.h errno.h fenv.h float.h inttypes.h iso646.h limits.h locale.h math.h setjmp.h
  signal.h stdalign.h stdarg.h stdbool.h stddef.h stdint.h stdio.h stdlib.h string.h time.h uchar.h
  wchar.h wctype.h
  cxxabi.h)

# The layer (or "host/<backend>") a path below src/ belongs to; empty when none.
function(_owner rel out)
  set(_o "")
  if(rel MATCHES "^host/([^/]+)/")
    set(_o "host/${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^([^/]+)/")
    list(FIND _layers "${CMAKE_MATCH_1}" _i)
    if(_i GREATER -1)
      set(_o "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(${out} "${_o}" PARENT_SCOPE)
endfunction()

function(_rank owner out)
  string(REGEX REPLACE "/.*" "" _l "${owner}")
  list(FIND _layers "${_l}" _i)
  set(${out} ${_i} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE _files RELATIVE "${ROOT}/src"
  "${ROOT}/src/*.h" "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp" "${ROOT}/src/*.cc" "${ROOT}/src/*.inl")
list(SORT _files)

set(_problems "")
foreach(rel IN LISTS _files)
  _owner("${rel}" from)
  if(from STREQUAL "")
    continue()  # not in a layer folder
  endif()
  _rank("${from}" from_rank)
  get_filename_component(dir "${rel}" DIRECTORY)
  file(STRINGS "${ROOT}/src/${rel}" _lines)
  set(n 0)
  foreach(line IN LISTS _lines)
    math(EXPR n "${n} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(inc "${CMAKE_MATCH_2}")
    set(close "\"")
    if(kind STREQUAL "<")
      set(close ">")
    endif()
    set(where "src/${rel}:${n}: #include ${kind}${inc}${close}")

    # Where the include lands below src/: a path beside the file (quotes search
    # there first, and ".." can climb out of the layer), else from the src/ root.
    set(target "")
    if(kind STREQUAL "\"" AND EXISTS "${ROOT}/src/${dir}/${inc}")
      get_filename_component(_abs "${ROOT}/src/${dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${ROOT}/src" "${_abs}")
    elseif(kind STREQUAL "\"" AND inc MATCHES "(^|/)\\.\\.(/|$)")
      get_filename_component(_abs "${ROOT}/src/${dir}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH target "${ROOT}/src" "${_abs}")
    else()
      set(target "${inc}")
    endif()
    _owner("${target}" to)

    if(to STREQUAL "")
      # Not one of ours: a library header.
      if(from MATCHES "^host/")
        continue()  # backends may include anything
      endif()
      list(FIND _std_headers "${inc}" _std)
      if(_std EQUAL -1)
        list(APPEND _problems "${where}: a platform header, allowed only in src/host/<backend>/ and src/host/common/")
      endif()
      continue()
    endif()

    if(to MATCHES "^host/(.+)$")
      set(backend "${CMAKE_MATCH_1}")
      if(from STREQUAL "app" OR from STREQUAL to OR (backend STREQUAL "common" AND from MATCHES "^host/") OR
         (from STREQUAL "server" AND backend STREQUAL "server"))
        continue()
      endif()
      list(APPEND _problems "${where}: ${from} may not include ${to}/, backend code that only app/ picks")
      continue()
    endif()

    _rank("${to}" to_rank)
    if(to_rank GREATER from_rank)
      list(APPEND _problems "${where}: ${from} may not include ${to}, a layer above it")
    endif()
  endforeach()
endforeach()

list(LENGTH _files _count)
if(_problems)
  list(LENGTH _problems _bad)
  list(JOIN _problems "\n" _text)
  message("${_text}")
  message(FATAL_ERROR "${_bad} include(s) break the layer order (host, foundation, runtime, render, actions, tilemap, media, game, records, screens, shell, app, server)")
endif()
message(STATUS "layer order kept in ${_count} files")
