# corvanta-import: adds course packages to the user's library from the command line.
if(TARGET corvanta_store)
  add_executable(corvanta-import ${CMAKE_CURRENT_SOURCE_DIR}/corvanta-import/main.cpp)
  target_link_libraries(corvanta-import PRIVATE corvanta_coursedoc corvanta_store corvanta_build)
endif()
