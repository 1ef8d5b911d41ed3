# Video surfaces: the raster one offscreen, the OpenGL one on the Xvfb + Mesa display.
corvanta_add_test(tst_rastersurface SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rastersurface.cpp
                  LIBS corvanta_surfaces)
# Mesa's software renderer keeps a few allocations of its JIT code, which has no module
# name to suppress; the frame ownership both surfaces share is leak-checked above.
set(glsurface_env)
if(CORVANTA_SANITIZE STREQUAL "address")
  set(glsurface_env ENV ASAN_OPTIONS=detect_leaks=0)
endif()
corvanta_add_test(tst_glsurface SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_glsurface.cpp
                  LIBS corvanta_surfaces DISPLAY ${glsurface_env})
