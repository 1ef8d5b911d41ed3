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

# Fuzzing the reader needs clang's libFuzzer; the rest of the build stays with its compiler.
find_program(CORVANTA_CLANGXX NAMES clang++-14 clang++)
if(CORVANTA_CLANGXX AND NOT DEFINED CORVANTA_LIBFUZZER)
  # clang without its fuzzer runtime (libclang-rt) cannot link the target.
  set(probe_dir ${CMAKE_CURRENT_BINARY_DIR}/libfuzzer-check)
  file(MAKE_DIRECTORY ${probe_dir})
  file(WRITE ${probe_dir}/check.cpp
       "#include <cstddef>\n#include <cstdint>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(COMMAND ${CORVANTA_CLANGXX} -fsanitize=fuzzer,address ${probe_dir}/check.cpp -o ${probe_dir}/check
                  RESULT_VARIABLE fuzzer_rc OUTPUT_QUIET ERROR_QUIET)
  if(fuzzer_rc EQUAL 0)
    set(CORVANTA_LIBFUZZER ON CACHE BOOL "clang with libFuzzer builds the tavrel fuzzer")
  else()
    set(CORVANTA_LIBFUZZER OFF CACHE BOOL "clang with libFuzzer builds the tavrel fuzzer")
  endif()
endif()
if(CORVANTA_CLANGXX AND CORVANTA_LIBFUZZER)
  add_executable(fuzz_tavrelseeds ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavrelseeds.cpp)
  target_link_libraries(fuzz_tavrelseeds PRIVATE corvanta_fixtures corvanta_tavrelpack)
  set(fuzz_seeds ${CMAKE_CURRENT_BINARY_DIR}/fuzz-tavrel-seeds)
  add_custom_command(OUTPUT ${fuzz_seeds}/lesson.tavrel
    COMMAND fuzz_tavrelseeds ${fuzz_seeds}
    DEPENDS fuzz_tavrelseeds
    COMMENT "Writing the tavrel fuzzer's seed corpus")
  set(fuzz_bin ${CMAKE_CURRENT_BINARY_DIR}/fuzz_tavrelformat)
  add_custom_command(OUTPUT ${fuzz_bin}
    COMMAND ${CORVANTA_CLANGXX} -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined -I${PROJECT_SOURCE_DIR}/src ${FFMPEG_CFLAGS}
            ${PROJECT_SOURCE_DIR}/src/engine/TavrelFormat.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavrelformat.cpp
            -o ${fuzz_bin} ${FFMPEG_LDFLAGS}
    DEPENDS ${PROJECT_SOURCE_DIR}/src/engine/TavrelFormat.cpp ${PROJECT_SOURCE_DIR}/src/engine/TavrelFormat.h
            ${CMAKE_CURRENT_LIST_DIR}/fuzz_tavrelformat.cpp
    COMMENT "Building the tavrel fuzzer with clang")
  add_custom_target(fuzz_tavrelformat ALL DEPENDS ${fuzz_bin} ${fuzz_seeds}/lesson.tavrel)
  # A short, bounded run in the suite; the corpus it grows stays in the build folder.
  add_test(NAME fuzz_tavrelformat
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            ${fuzz_bin} -max_total_time=20 -runs=2000000 -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/fuzz-tavrel-
            ${CMAKE_CURRENT_BINARY_DIR}/fuzz-tavrel-corpus ${fuzz_seeds})
  file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fuzz-tavrel-corpus)
  set_tests_properties(fuzz_tavrelformat PROPERTIES TIMEOUT 120)
endif()
