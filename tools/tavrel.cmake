# tavrel-pack (publishers' packer) and tavrel-probe (what the reader sees), each with its
# core in a library that tests and other tools call in-process.
add_library(corvanta_tavrelpack STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/H264Config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/H264Config.h
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/PackEncoders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/PackEncoders.h
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/TavrelPacker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/TavrelPacker.h
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/TavrelWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/TavrelWriter.h)
target_include_directories(corvanta_tavrelpack PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvanta_tavrelpack PUBLIC Qt5::Core PkgConfig::FFMPEG)
add_executable(tavrel-pack ${CMAKE_CURRENT_LIST_DIR}/tavrel-pack/main.cpp)
target_link_libraries(tavrel-pack PRIVATE corvanta_tavrelpack)

add_library(corvanta_tavrelprobe STATIC
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-probe/TavrelProbe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tavrel-probe/TavrelProbe.h)
target_include_directories(corvanta_tavrelprobe PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvanta_tavrelprobe PUBLIC corvanta_tavrel Qt5::Core)
add_executable(tavrel-probe ${CMAKE_CURRENT_LIST_DIR}/tavrel-probe/main.cpp)
target_link_libraries(tavrel-probe PRIVATE corvanta_tavrelprobe)
