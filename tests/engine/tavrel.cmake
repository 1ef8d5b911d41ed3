# The tavrel reader, the packer and the probe tool.
corvanta_add_test(tst_tavrelpack SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tavrelpack.cpp
                  LIBS corvanta_tavrel corvanta_tavrelpack corvanta_fixtures)
corvanta_add_test(tst_tavrelformat SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tavrelformat.cpp
                  LIBS corvanta_tavrel corvanta_tavrelpack)
