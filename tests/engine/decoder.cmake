# Under ThreadSanitizer, Qt's own thread plumbing is left out of the reports.
set(decoder_test_env)
if(CORVANTA_SANITIZE STREQUAL "thread")
  set(decoder_test_env ENV "TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")
endif()

corvanta_add_test(tst_outputchoice SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_outputchoice.cpp LIBS corvanta_decoder ${decoder_test_env})
corvanta_add_test(tst_player SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_player.cpp LIBS corvanta_decoder ${decoder_test_env})

if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures AND TARGET corvanta_testserver)
  corvanta_add_test(tst_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_decoder.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures corvanta_testserver corvanta_tavrelpack ${decoder_test_env})
endif()

if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures)
  corvanta_add_test(tst_decodersound SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_decodersound.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures ${decoder_test_env})
endif()

# Plays through the real Qt output: needs the sound server of scripts/test-services.sh.
if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures)
  corvanta_add_test(tst_qtsound SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qtsound.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures ${decoder_test_env})
endif()

if(TARGET corvanta_playbackrun AND TARGET corvanta_fixtures AND TARGET corvanta_testserver)
  corvanta_add_test(tst_playbackrun SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_playbackrun.cpp
    LIBS corvanta_playbackrun corvanta_fixtures corvanta_testserver ${decoder_test_env})
endif()

# The decoder over the stream reader with servers that send too much and volumes that fill.
if(CORVANTA_HAVE_DECODER AND TARGET corvanta_fixtures AND TARGET corvanta_testserver)
  corvanta_add_test(tst_decoderfetch SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_decoderfetch.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderRig.h
    LIBS corvanta_decoder corvanta_fixtures corvanta_testserver corvanta_tavrelpack ${decoder_test_env})
endif()
