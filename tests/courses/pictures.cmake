corvanta_add_test(tst_pictures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pictures.cpp
                  LIBS corvanta_pictures corvanta_hometestserver Qt5::Network)
