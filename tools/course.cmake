add_library(corvanta_coursebuilder STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-course/CourseBuilder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-course/CourseBuilder.h
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-course/Packing.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-course/Packing.h)
target_include_directories(corvanta_coursebuilder PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(corvanta_coursebuilder PUBLIC Qt5::Core PRIVATE corvanta_tavrelpack corvanta_tavrel corvanta_mediaitem)
add_executable(corvanta-course ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-course/main.cpp)
target_link_libraries(corvanta-course PRIVATE corvanta_coursebuilder)
