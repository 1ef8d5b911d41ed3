corvanta_add_test(tst_outputchoice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outputchoice.cpp LIBS corvanta_decoder)
corvanta_add_test(tst_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player.cpp LIBS corvanta_decoder)
