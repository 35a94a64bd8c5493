# The server's test helper, shared by tests/server and the load test in bench/.
include_guard(GLOBAL)
add_library(jv_server_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/ServerRun.cpp)
target_include_directories(jv_server_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(jv_server_test_support PUBLIC jv_server PRIVATE jovarin_warnings)
target_compile_definitions(jv_server_test_support PRIVATE JOVARIN_SERVER_BINARY="$<TARGET_FILE:jovarin-server>"
                           JOVARIN_FAKE_VERIFIER="${CMAKE_CURRENT_LIST_DIR}/../server/fake-verifier")
add_dependencies(jv_server_test_support jovarin-server)
