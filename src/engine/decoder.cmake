# Decoder, playback thread and the sound devices.
add_library(corvanta_decoder STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Player.h
  ${CMAKE_CURRENT_LIST_DIR}/audio/SoundDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/audio/QtSoundDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/QtSoundDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/audio/CaptureSoundDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/CaptureSoundDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/audio/NullSoundDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/NullSoundDevice.h
  ${CMAKE_CURRENT_LIST_DIR}/audio/OutputChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/audio/OutputChoice.h)
target_link_libraries(corvanta_decoder PUBLIC corvanta_mediaitem Qt5::Core Qt5::Multimedia PkgConfig::FFMPEG)
target_link_libraries(corvanta_engine INTERFACE corvanta_decoder)

# The Decoder itself needs the container reader and the stream reader.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/reader.cmake AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/tavrel.cmake)
  target_sources(corvanta_decoder PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Decoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DecoderGraphs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Decoder.h)
  target_link_libraries(corvanta_decoder PUBLIC corvanta_reader corvanta_tavrel)
  set(CORVANTA_HAVE_DECODER ON CACHE INTERNAL "the Decoder is part of corvanta_decoder")
else()
  set(CORVANTA_HAVE_DECODER OFF CACHE INTERNAL "the Decoder is part of corvanta_decoder")
endif()
