# The tavrel reader, the packer and the probe tool.
corvanta_add_test(tst_tavrelpack SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tavrelpack.cpp
                  LIBS corvanta_tavrel corvanta_tavrelpack corvanta_fixtures)
corvanta_add_test(tst_tavrelformat SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tavrelformat.cpp
                  LIBS corvanta_tavrel corvanta_tavrelpack)
corvanta_add_test(tst_tavrelprobe SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tavrelprobe.cpp
                  LIBS corvanta_tavrelprobe corvanta_tavrelpack corvanta_fixtures)
target_compile_definitions(tst_tavrelprobe PRIVATE TAVREL_PROBE="$<TARGET_FILE:tavrel-probe>"
                                                   TAVREL_PACK="$<TARGET_FILE:tavrel-pack>")
add_dependencies(tst_tavrelprobe tavrel-probe tavrel-pack)
