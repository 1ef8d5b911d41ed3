# The course documents read on their own with the import into the store (the import tool
# needs nothing else), and the library pages, rows and error overlay on top of them.
add_library(corvanta_coursedoc STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CourseDoc.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseDoc.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseImport.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseImport.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseFiles.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseFiles.h)
target_link_libraries(corvanta_coursedoc PUBLIC corvanta_mediaitem corvanta_store Qt5::Core)

if(TARGET corvanta_widgets AND TARGET corvanta_store)
  set(CMAKE_AUTORCC ON)
  add_library(corvanta_courses STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CourseHost.h
    ${CMAKE_CURRENT_LIST_DIR}/IconTable.cpp ${CMAKE_CURRENT_LIST_DIR}/IconTable.h
    ${CMAKE_CURRENT_LIST_DIR}/MError.cpp ${CMAKE_CURRENT_LIST_DIR}/MError.h
    ${CMAKE_CURRENT_LIST_DIR}/WContent.cpp ${CMAKE_CURRENT_LIST_DIR}/WContent.h
    ${CMAKE_CURRENT_LIST_DIR}/WMedia.cpp ${CMAKE_CURRENT_LIST_DIR}/WMedia.h
    ${CMAKE_CURRENT_LIST_DIR}/WSegment.cpp ${CMAKE_CURRENT_LIST_DIR}/WSegment.h
    ${CMAKE_CURRENT_LIST_DIR}/SCourse.cpp ${CMAKE_CURRENT_LIST_DIR}/SCourse.h
    ${CMAKE_CURRENT_LIST_DIR}/SCourses.cpp ${CMAKE_CURRENT_LIST_DIR}/SCourses.h
    ${CMAKE_CURRENT_LIST_DIR}/WCourse.cpp ${CMAKE_CURRENT_LIST_DIR}/WCourse.h
    ${CMAKE_CURRENT_LIST_DIR}/WatchedRanges.cpp ${CMAKE_CURRENT_LIST_DIR}/WatchedRanges.h
    ${CMAKE_CURRENT_LIST_DIR}/courses.qrc)
  target_link_libraries(corvanta_courses PUBLIC corvanta_coursedoc corvanta_widgets corvanta_store
                        corvanta_mediaitem corvanta_build Qt5::Widgets)
endif()
