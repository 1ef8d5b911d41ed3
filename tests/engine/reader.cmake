# The stream reader: Downloader against the loopback download server, and the input-context side.
# Qt itself is not built with ThreadSanitizer, so its internal locking is invisible to it;
# races are only looked for in instrumented code.
set(reader_env)
if(CORVANTA_SANITIZE STREQUAL "thread")
  set(reader_env "TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1")
endif()
corvanta_add_test(tst_downloader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_downloader.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_testserver Qt5::Network TIMEOUT 240 ENV ${reader_env})
corvanta_add_test(tst_mediasource SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mediasource.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_testserver Qt5::Network TIMEOUT 240 ENV ${reader_env})
corvanta_add_test(tst_readertavrel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_readertavrel.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_tavrel corvanta_fixtures corvanta_testserver Qt5::Network TIMEOUT 240 ENV ${reader_env})
