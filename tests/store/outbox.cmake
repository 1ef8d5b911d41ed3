# The loopback HTTPS stand-in for the home server, shared with the picture tests.
add_library(corvanta_hometestserver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HomeTestServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeTestServer.h)
target_include_directories(corvanta_hometestserver PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(corvanta_hometestserver PUBLIC Qt5::Network)

corvanta_add_test(tst_outbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outbox.cpp
                  LIBS corvanta_outbox corvanta_hometestserver Qt5::Sql Qt5::Network)
