# corvanta-playback: plays a tavrel file through the Decoder and the Player headless and
# prints what happened as JSON; the base of the benchmark.
if(TARGET corvanta_decoder AND CORVANTA_HAVE_DECODER)
  add_library(corvanta_playbackrun STATIC
    ${CMAKE_CURRENT_LIST_DIR}/corvanta-playback/PlaybackRun.cpp
    ${CMAKE_CURRENT_LIST_DIR}/corvanta-playback/PlaybackRun.h)
  target_include_directories(corvanta_playbackrun PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(corvanta_playbackrun PUBLIC corvanta_decoder)
  add_executable(corvanta-playback ${CMAKE_CURRENT_LIST_DIR}/corvanta-playback/main.cpp)
  target_link_libraries(corvanta-playback PRIVATE corvanta_playbackrun)
endif()
