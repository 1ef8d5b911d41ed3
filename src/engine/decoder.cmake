# Decoder, playback thread and the sound devices.
set(decoder_sources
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
add_library(corvanta_decoder STATIC ${decoder_sources})
target_link_libraries(corvanta_decoder PUBLIC corvanta_mediaitem Qt5::Core Qt5::Multimedia PkgConfig::FFMPEG)
target_link_libraries(corvanta_engine INTERFACE corvanta_decoder)
