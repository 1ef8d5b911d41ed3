# corvanta_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [DISPLAY] [ENV K=V ...] [TIMEOUT s]
#                   [PEAK_MEMORY])
# One QtTest executable, one ctest entry. Widget tests run offscreen unless DISPLAY is
# given, in which case they use the X server that scripts/test.sh started (Xvfb + Mesa).
# PEAK_MEMORY: the test bounds the process's peak memory, so under AddressSanitizer freed
# blocks are recycled soon instead of piling up in its quarantine (256 MiB by default).
#
# The sanitizers' settings, for the tests and for the programs of this build that run while it
# builds (prefix such a command with ${CORVANTA_BUILD_TOOL_ENV}): LeakSanitizer knows the
# third-party leaks of tests/lsan.supp; ThreadSanitizer leaves out what Qt, FFmpeg and the
# desktop libraries copy and free inside themselves, since they are not built with it and
# their own locks (Qt's futex mutexes, its event queue) are invisible to it; their pthread
# locks still count. A race is looked for wherever one side is our code; tests/tsan.supp
# says what else is left out. Under AddressSanitizer Mesa draws with softpipe rather than
# llvmpipe: llvmpipe's shaders are LLVM JIT code, whose allocations have no module to name
# them by, and registering that code with the unwinder deadlocks a full unwind.
set(CORVANTA_SANITIZER_ENV)
if(CORVANTA_SANITIZE STREQUAL "address")
  set(CORVANTA_SANITIZER_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
                             "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" GALLIUM_DRIVER=softpipe)
elseif(CORVANTA_SANITIZE STREQUAL "thread")
  set(CORVANTA_SANITIZER_ENV
      "TSAN_OPTIONS=halt_on_error=0:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
endif()
set(CORVANTA_BUILD_TOOL_ENV)
if(CORVANTA_SANITIZER_ENV)
  set(CORVANTA_BUILD_TOOL_ENV ${CMAKE_COMMAND} -E env ${CORVANTA_SANITIZER_ENV})
endif()

function(corvanta_add_test name)
  cmake_parse_arguments(T "DISPLAY;PEAK_MEMORY" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt5::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE CORVANTA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
                                             CORVANTA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(env LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_LOGGING_RULES=qt.qpa.*=false)
  if(NOT T_DISPLAY)
    list(APPEND env QT_QPA_PLATFORM=offscreen)
  else()
    list(APPEND env QT_QPA_PLATFORM=xcb)
  endif()
  set(sanitizer_env ${CORVANTA_SANITIZER_ENV})
  if(CORVANTA_SANITIZE STREQUAL "address")
    set(asan detect_leaks=1:abort_on_error=0)
    if(T_DISPLAY)
      # Mesa's driver is unloaded before exit; only a full unwind names it for the suppressions.
      string(APPEND asan :fast_unwind_on_malloc=0)
    endif()
    if(T_PEAK_MEMORY)
      string(APPEND asan :quarantine_size_mb=16)
    endif()
    list(FILTER sanitizer_env EXCLUDE REGEX "^ASAN_OPTIONS=")
    list(APPEND sanitizer_env "ASAN_OPTIONS=${asan}")
  endif()
  list(APPEND env ${sanitizer_env})
  list(APPEND env ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The folder under tests/ is the test's label (ctest -L engine).
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} LABELS "${folder}")
endfunction()
