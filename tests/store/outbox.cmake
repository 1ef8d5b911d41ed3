# The loopback HTTPS stand-in for the home server, shared with the picture tests.
add_library(corvanta_hometestserver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HomeTestServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeTestServer.h)
target_include_directories(corvanta_hometestserver PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(corvanta_hometestserver PUBLIC Qt5::Network)

corvanta_add_test(tst_outbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outbox.cpp
                  LIBS corvanta_outbox corvanta_store corvanta_hometestserver Qt5::Sql Qt5::Network)

# The kill test restarts this helper against one database and server, killing it at random.
add_executable(outbox_killchild ${CMAKE_CURRENT_LIST_DIR}/outbox_killchild.cpp)
target_link_libraries(outbox_killchild PRIVATE corvanta_outbox Qt5::Sql Qt5::Network)
corvanta_add_test(tst_outboxkill SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outboxkill.cpp
                  LIBS corvanta_hometestserver corvanta_store Qt5::Sql Qt5::Network TIMEOUT 240)
target_compile_definitions(tst_outboxkill PRIVATE CORVANTA_KILLCHILD="$<TARGET_FILE:outbox_killchild>")
add_dependencies(tst_outboxkill outbox_killchild)
