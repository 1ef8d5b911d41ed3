# The stream reader: the Downloader that fills a playing item's file, and the decoder's
# input-context side that reads it.
add_library(corvanta_reader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Downloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Downloader.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaSource.h
  ${CMAKE_CURRENT_LIST_DIR}/RangeFetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RangeFetch.h)
target_link_libraries(corvanta_reader PUBLIC corvanta_build corvanta_mediaitem Qt5::Core Qt5::Network PkgConfig::FFMPEG)
target_link_libraries(corvanta_engine INTERFACE corvanta_reader)
