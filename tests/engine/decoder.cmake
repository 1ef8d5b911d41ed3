corvanta_add_test(tst_outputchoice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outputchoice.cpp LIBS corvanta_decoder)
corvanta_add_test(tst_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player.cpp LIBS corvanta_decoder)

if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures AND TARGET corvanta_testserver)
  corvanta_add_test(tst_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_decoder.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures corvanta_testserver corvanta_tavrelpack)
endif()

if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures)
  corvanta_add_test(tst_decodersound SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_decodersound.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures)
endif()

# Plays through the real Qt output: needs the sound server of scripts/test-services.sh.
if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures)
  corvanta_add_test(tst_qtsound SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qtsound.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures)
endif()

if(TARGET corvanta_playbackrun AND TARGET corvanta_fixtures AND TARGET corvanta_testserver)
  corvanta_add_test(tst_playbackrun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_playbackrun.cpp
    LIBS corvanta_playbackrun corvanta_fixtures corvanta_testserver)
endif()
