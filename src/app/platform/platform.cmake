# The platform layer: services the program asks of the desktop (relaunch, always on top,
# power requests, the desktop's media controls). The store links it for the relaunch, so it
# builds on nothing of the program's but the build settings.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_library(corvanta_platform STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Relaunch.cpp ${CMAKE_CURRENT_LIST_DIR}/Relaunch.h
  ${CMAKE_CURRENT_LIST_DIR}/AlwaysOnTop.cpp ${CMAKE_CURRENT_LIST_DIR}/AlwaysOnTop.h
  ${CMAKE_CURRENT_LIST_DIR}/PowerInhibit.cpp ${CMAKE_CURRENT_LIST_DIR}/PowerInhibit.h
  ${CMAKE_CURRENT_LIST_DIR}/Mpris.cpp ${CMAKE_CURRENT_LIST_DIR}/Mpris.h)
target_link_libraries(corvanta_platform PUBLIC Qt5::Core Qt5::Widgets Qt5::DBus corvanta_build
                      PRIVATE PkgConfig::XCB)

# The main window (in corvanta_app, defined after this file) drives the course library, the
# media area, the engine, the home server's requests and the pages of later folders.
function(corvanta_window_links)
  target_link_libraries(corvanta_app PUBLIC
                        corvanta_courses corvanta_player corvanta_engine corvanta_pictures corvanta_outbox)
  foreach(piece exams downloads settings)
    if(TARGET corvanta_${piece})
      string(TOUPPER ${piece} upper)
      target_link_libraries(corvanta_app PUBLIC corvanta_${piece})
      target_compile_definitions(corvanta_app PRIVATE CORVANTA_HAVE_${upper})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL corvanta_window_links)
