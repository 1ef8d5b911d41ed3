# The stream reader: Downloader against the loopback download server, and the input-context side.
corvanta_add_test(tst_downloader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_downloader.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_testserver Qt5::Network TIMEOUT 240)
corvanta_add_test(tst_mediasource SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mediasource.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_testserver Qt5::Network TIMEOUT 240)
corvanta_add_test(tst_readertavrel SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_readertavrel.cpp ${CMAKE_CURRENT_LIST_DIR}/ReaderFixture.h
                  LIBS corvanta_reader corvanta_tavrel corvanta_fixtures corvanta_testserver Qt5::Network TIMEOUT 240)
