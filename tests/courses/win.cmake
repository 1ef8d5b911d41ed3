# The main window and its platform layer (src/app), with the course library they drive.
if(TARGET corvanta_app AND EXISTS ${PROJECT_SOURCE_DIR}/src/app/platform/Mpris.h)
  corvanta_add_test(tst_win SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_win.cpp LIBS corvanta_app)
  corvanta_add_test(tst_mpris SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mpris.cpp ${CMAKE_CURRENT_LIST_DIR}/BusFixture.h
                    LIBS corvanta_platform)
  corvanta_add_test(tst_power SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_power.cpp ${CMAKE_CURRENT_LIST_DIR}/BusFixture.h
                    LIBS corvanta_platform)
  if(TARGET corvanta_fixtures)
    # Under the X server that scripts/test.sh starts: real surfaces, real window events.
    corvanta_add_test(tst_journey SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_journey.cpp ${CMAKE_CURRENT_LIST_DIR}/BusFixture.h
                      LIBS corvanta_app corvanta_fixtures DISPLAY TIMEOUT 240)
  endif()
endif()
