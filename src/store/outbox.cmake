# Home server requests and the persistent outbox.
add_library(corvanta_outbox STATIC
  ${CMAKE_CURRENT_LIST_DIR}/HomeServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HomeServer.h
  ${CMAKE_CURRENT_LIST_DIR}/Outbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Outbox.h)
target_link_libraries(corvanta_outbox PUBLIC corvanta_build Qt5::Network Qt5::Sql)
if(TARGET corvanta_store)
  target_link_libraries(corvanta_outbox PUBLIC corvanta_store)
endif()
