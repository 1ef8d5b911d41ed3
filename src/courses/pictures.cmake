# Course pictures fetched from the home server into a course's picture folder.
add_library(corvanta_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PictureFetch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PictureFetch.h)
target_link_libraries(corvanta_pictures PUBLIC corvanta_outbox Qt5::Network)
