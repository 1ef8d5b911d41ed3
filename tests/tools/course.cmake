corvanta_add_test(tst_coursebuilder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursebuilder.cpp
                  LIBS corvanta_coursebuilder corvanta_coursedoc corvanta_fixtures)
