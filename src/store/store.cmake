# The database, its schema, the settings record and the rows of each table.
add_library(corvanta_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Settings.cpp ${CMAKE_CURRENT_LIST_DIR}/Settings.h
  ${CMAKE_CURRENT_LIST_DIR}/Statement.cpp ${CMAKE_CURRENT_LIST_DIR}/Statement.h
  ${CMAKE_CURRENT_LIST_DIR}/Store.cpp ${CMAKE_CURRENT_LIST_DIR}/Store.h
  ${CMAKE_CURRENT_LIST_DIR}/CourseRows.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseRows.h
  ${CMAKE_CURRENT_LIST_DIR}/DownloadRows.cpp ${CMAKE_CURRENT_LIST_DIR}/DownloadRows.h
  ${CMAKE_CURRENT_LIST_DIR}/ItemMetas.cpp ${CMAKE_CURRENT_LIST_DIR}/ItemMetas.h
  ${CMAKE_CURRENT_LIST_DIR}/OutboxRows.cpp ${CMAKE_CURRENT_LIST_DIR}/OutboxRows.h
  ${CMAKE_CURRENT_LIST_DIR}/PassedExams.cpp ${CMAKE_CURRENT_LIST_DIR}/PassedExams.h)
# corvanta_platform (src/app/platform) starts the program again after a reset.
target_link_libraries(corvanta_store PUBLIC corvanta_build corvanta_platform Qt5::Sql Qt5::Core)
