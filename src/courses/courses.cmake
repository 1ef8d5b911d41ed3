# The course documents read on their own (the import tool needs nothing else), and the
# library pages, rows and error overlay on top of them.
add_library(corvanta_coursedoc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CourseDoc.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseDoc.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseImport.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseImport.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseFiles.h)
target_link_libraries(corvanta_coursedoc PUBLIC Qt5::Core Qt5::Sql)
