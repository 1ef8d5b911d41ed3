# Video surfaces: the only engine sources that include widget headers.
add_library(corvanta_surfaces STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MVideo.h
  ${CMAKE_CURRENT_LIST_DIR}/MVideoC.h ${CMAKE_CURRENT_LIST_DIR}/MVideoC.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MVideoG.h ${CMAKE_CURRENT_LIST_DIR}/MVideoG.cpp)
target_link_libraries(corvanta_surfaces PUBLIC Qt5::Widgets Qt5::Gui OpenGL::GL PkgConfig::FFMPEG)
target_link_libraries(corvanta_engine INTERFACE corvanta_surfaces)
