# Runs the layer check over fixture/, a small tree with known faults, and fails unless it
# reports exactly those lines, and nothing the tree does legally.
#   cmake -DCHECKER=<check_layers.cmake> -DFIXTURE=<dir holding src/> -P check_fixture.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${FIXTURE} -P "${CHECKER}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(rc EQUAL 0)
  message(FATAL_ERROR "the layer check passed a tree that breaks the order:\n${all}")
endif()

set(expected
  "src/app/Run.cpp:4: #include \"server/Api.h\""
  "src/foundation/Obj.h:2: #include \"runtime/Node.h\""
  "src/game/Down.cpp:6: #include \"records/X.h\""
  "src/game/Relative.cpp:1: #include \"../screens/Menu.h\""
  "src/game/Up.cpp:1: #include \"screens/Menu.h\""
  "src/host/Host.cpp:1: #include \"host/headless/HeadlessHost.h\""
  "src/host/Host.cpp:3: #include <png.h>"
  "src/host/headless/HeadlessHost.cpp:5: #include \"host/desktop/DesktopHost.h\""
  "src/render/Platform.cpp:1: #include <SDL2/SDL.h>"
  "src/render/Platform.cpp:2: #include <zlib.h>"
  "src/render/Platform.cpp:3: #include <unistd.h>"
  "src/screens/Backend.cpp:1: #include \"host/headless/HeadlessHost.h\""
  "src/screens/Backend.cpp:2: #include \"host/common/Store.h\""
  "src/server/Api.cpp:1: #include <httplib.h>"
  "src/server/Api.cpp:2: #include <unistd.h>"
  "src/server/Api.cpp:4: #include \"host/headless/HeadlessHost.h\"")
foreach(line IN LISTS expected)
  string(FIND "${all}" "${line}:" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the layer check missed ${line}\n--- its output:\n${all}")
  endif()
endforeach()

# Anything else reported is a legal include flagged by mistake.
string(REGEX MATCHALL "src/[^\n:]+:[0-9]+:" reported "${all}")
list(LENGTH reported got)
list(LENGTH expected want)
if(NOT got EQUAL want)
  message(FATAL_ERROR "the layer check reported ${got} lines, expected ${want}:\n${all}")
endif()
