# Loopback download server for the stream reader's and the decoder's tests.
add_library(corvanta_testserver STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TestDownloadServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TestDownloadServer.h)
target_include_directories(corvanta_testserver PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(corvanta_testserver PUBLIC Qt5::Core Qt5::Network)
# Qt is not built with ThreadSanitizer: races are looked for in instrumented code only.
set(testserver_env)
if(CORVANTA_SANITIZE STREQUAL "thread")
  set(testserver_env "TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1")
endif()
corvanta_add_test(tst_testserver SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_testserver.cpp
                  LIBS corvanta_testserver Qt5::Network TIMEOUT 120 ENV ${testserver_env})
