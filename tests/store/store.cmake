corvanta_add_test(tst_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_store.cpp LIBS corvanta_store)
corvanta_add_test(tst_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_settings.cpp LIBS corvanta_store)
# The window and its pages through statements made to fail.
corvanta_add_test(tst_storefailures SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_storefailures.cpp
                  LIBS corvanta_app corvanta_fixtures)
