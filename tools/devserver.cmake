add_library(corvanta_devserver STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-devserver/DevServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-devserver/DevServer.h)
target_include_directories(corvanta_devserver PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvanta_devserver PUBLIC Qt5::Network)
add_executable(corvanta-devserver ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-devserver/main.cpp)
target_link_libraries(corvanta-devserver PRIVATE corvanta_devserver)
