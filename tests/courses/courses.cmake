corvanta_add_test(tst_coursedoc SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursedoc.cpp LIBS corvanta_coursedoc)
