corvanta_add_test(tst_coursedoc SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursedoc.cpp LIBS corvanta_coursedoc)
if(TARGET corvanta_courses)
  corvanta_add_test(tst_merror SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_merror.cpp LIBS corvanta_courses)
endif()
