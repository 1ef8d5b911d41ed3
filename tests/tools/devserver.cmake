corvanta_add_test(tst_devserver SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devserver.cpp
                  LIBS corvanta_devserver Qt5::Network)
