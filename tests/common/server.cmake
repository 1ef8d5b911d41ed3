# Loopback download server for the stream reader's and the decoder's tests.
add_library(corvanta_testserver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TestDownloadServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestDownloadServer.h)
target_include_directories(corvanta_testserver PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(corvanta_testserver PUBLIC Qt5::Core Qt5::Network)
