# The tavrel container reader.
add_library(corvanta_tavrel STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TavrelFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TavrelFormat.h)
target_link_libraries(corvanta_tavrel PUBLIC PkgConfig::FFMPEG)
target_link_libraries(corvanta_engine INTERFACE corvanta_tavrel)
