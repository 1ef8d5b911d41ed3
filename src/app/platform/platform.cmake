# The platform layer: services the program asks of the desktop.
add_library(corvanta_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Relaunch.cpp ${CMAKE_CURRENT_LIST_DIR}/Relaunch.h)
target_link_libraries(corvanta_platform PUBLIC Qt5::Core)
