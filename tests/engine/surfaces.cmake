# Video surfaces: the raster one offscreen, the OpenGL one on the Xvfb + Mesa display.
corvanta_add_test(tst_rastersurface SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rastersurface.cpp
                  LIBS corvanta_surfaces)
corvanta_add_test(tst_glsurface SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_glsurface.cpp
                  LIBS corvanta_surfaces DISPLAY)
