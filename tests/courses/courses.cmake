corvanta_add_test(tst_coursedoc SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursedoc.cpp LIBS corvanta_coursedoc)
if(TARGET corvanta_courses)
  corvanta_add_test(tst_merror SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_merror.cpp LIBS corvanta_courses)
endif()
if(TARGET corvanta_courses)
  corvanta_add_test(tst_scourse SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scourse.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeHost.h
                    LIBS corvanta_courses)
endif()
if(TARGET corvanta_courses)
  corvanta_add_test(tst_scourses SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scourses.cpp ${CMAKE_CURRENT_LIST_DIR}/FakeHost.h
                    LIBS corvanta_courses)
endif()
