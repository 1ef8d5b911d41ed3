# Media fixtures shared by the engine's tests.
add_library(corvanta_fixtures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MediaFixtures.h)
target_include_directories(corvanta_fixtures PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(corvanta_fixtures PUBLIC corvanta_tavrelpack Qt5::Core PkgConfig::FFMPEG)
