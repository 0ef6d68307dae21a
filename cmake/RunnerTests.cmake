# Unit tests sit beside their code as *_test.cpp. The tests of a folder become one GoogleTest program
# (`test_<folder>_<label>`, see runner_add_unit_tests) that CTest runs in parts. The CTest label
# comes from the folder (table below); a file may name its own with a line "// test-label: NAME".
include(GoogleTest)

set(RUNNER_TEST_LABELS
  "Platform=core"
  "Files/Base=core"
  "Files/Support=core"
  "Files/Code=core"
  "Files/Interpreter=core"
  "Files/Script=script"
  "Files/Variable=script"
  "Files/Function=script"
  "Files/IO=shell"
  "Files/Option=shell"
  "Files/Run=shell"
  "Files/Runner=shell"
  "Files/OS=shell"
  "Files/Dialog=shell"
  "Files/Language=shell"
  "Files/Object=instances"
  "Files/Collision=instances"
  "Files/Path=instances"
  "Files/Motion=instances"
  "Files/timeline=instances"
  "Files/Room=rooms"
  "Files/Background=rooms"
  "Files/Image=sprites"
  "Files/Sprite=sprites"
  "Files/Animation=sprites"
  "Files/Graphics_API=gpu"
  "Files/Graphics/Window=shell"
  "Files/Graphics=graphics"
  "Files/Font=graphics"
  "Files/Particle=graphics"
  "Files/Buffer=storage"
  "Files/DataStructures=storage"
  "Files/File=storage"
  "Files/Sound=audio"
  "Files/javascript=objects"
  "Files/Physics=physics"
  "Files/Networking=network"
  "Files/Debug=network"
  "Files/Steam=platform"
  "Files/Extension=platform"
  "host/gpu=gpu"
  "host/window=platform"
  "host/input=platform"
  "host/audio=audio"
  "host=platform"
  "tools=tools"
  "games/first=game1"
  "games/second/tests/routes=e2e"
  "games/second=game2"
  "tests/e2e=e2e"
  "tests=core")

function(runner_test_label file out)
  file(STRINGS ${file} own REGEX "^// test-label: [a-z0-9]+$" LIMIT_COUNT 1)
  if(own)
    string(REGEX REPLACE "^// test-label: " "" own "${own}")
    set(${out} ${own} PARENT_SCOPE)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
  foreach(entry ${RUNNER_TEST_LABELS})
    string(REPLACE "=" ";" pair ${entry})
    list(GET pair 0 prefix)
    list(GET pair 1 label)
    string(FIND "${rel}" "${prefix}/" at)
    if(at EQUAL 0)
      set(${out} ${label} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "no test label for ${rel}")
endfunction()

# The cases (Suite.Case) a test source defines, with TEST, TEST_F or TEST_P.
function(runner_test_cases file out)
  file(STRINGS ${file} lines REGEX "^(TEST|TEST_F|TEST_P)\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)")
  set(cases "")
  foreach(line ${lines})
    string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\2.\\3" case "${line}")
    list(APPEND cases ${case})
  endforeach()
  if(NOT cases)
    message(FATAL_ERROR "no test case found in ${file}")
  endif()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

# A slower build (the sanitizers') multiplies the time-outs that programs name for themselves.
set(RUNNER_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor applied to each test program's own time-out")

# A test program runs in parts of about this many cases, each part one process that runs its share
# of the cases shuffled (GoogleTest's sharding: the cases in turn, one to each part), so that CTest
# still spreads a program over the cores. A process a case would pay the process's start for every
# case: most cases cost less than it, and the games' in-process cases, which each start the game,
# several times less than a start with the GL driver's loading.
set(RUNNER_TEST_CASES_PER_PART 24)

# The CTest entries PROGRAM.part-I-of-N of such a program. The cases are counted from the sources'
# TEST lines (a parameterised case counts once); GoogleTest shares out the cases it really has. A
# source's own time-out holds for each of its cases, so a part gets it once for each of its cases.
function(runner_add_test_parts target label own_timeout cost_per_case lock)
  set(count 0)
  foreach(src ${ARGN})
    runner_test_cases(${src} cases)
    list(LENGTH cases n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR parts "(${count} + ${RUNNER_TEST_CASES_PER_PART} - 1) / ${RUNNER_TEST_CASES_PER_PART}")
  math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
  math(EXPR cost "${cost_per_case} * ${per_part}")
  set(timeout "")
  if(own_timeout)
    math(EXPR seconds "${own_timeout} * ${per_part} * ${RUNNER_TEST_TIMEOUT_SCALE}")
    set(timeout TIMEOUT ${seconds})
  endif()
  math(EXPR last "${parts} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}.part-${number}-of-${parts})
    add_test(NAME ${name}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-gtest $<TARGET_FILE:${target}> --gtest_shuffle)
    set_tests_properties(${name} PROPERTIES LABELS ${label} ${lock} ${timeout} COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${parts};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# Test helpers shared by the unit tests live in tests/support/ and tests/net/.
function(runner_add_unit_tests)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/Platform/*_test.cpp
    ${CMAKE_SOURCE_DIR}/Files/*_test.cpp
    ${CMAKE_SOURCE_DIR}/host/*_test.cpp
    ${CMAKE_SOURCE_DIR}/tools/*_test.cpp
    ${CMAKE_SOURCE_DIR}/games/*_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  # Test peers (servers and clients on loopback) live in tests/net/.
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp ${CMAKE_SOURCE_DIR}/tests/net/*.cpp)
  # The headless test environment is set by a constructor linked into every test program. It is
  # compiled once; an object library's objects are linked whole, so the constructor always stays.
  set(environment_source ${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  set(pch_source ${CMAKE_SOURCE_DIR}/tests/support/PrecompiledTestHeader.cpp)
  list(REMOVE_ITEM support_sources ${environment_source} ${pch_source})
  add_library(runner_test_environment OBJECT ${environment_source})
  target_compile_definitions(runner_test_environment PRIVATE
    RUNNER_BUILD_DIR="${CMAKE_BINARY_DIR}" RUNNER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(runner_test_environment PRIVATE runner_lib GTest::gtest)
  if(support_sources)
    add_library(runner_test_support STATIC ${support_sources})
    target_link_libraries(runner_test_support PUBLIC runner_lib runner_host_testing GTest::gtest)
  else()
    add_library(runner_test_support INTERFACE)
    target_link_libraries(runner_test_support INTERFACE runner_lib runner_host_testing GTest::gtest)
  endif()
  # Parsing the GoogleTest headers is most of a small test's compile: they are parsed once into a
  # precompiled header that every test program reuses. The flags that decide whether a precompiled
  # header fits (definitions, optimisation) must be the test programs' own.
  add_library(runner_test_pch OBJECT ${pch_source})
  target_precompile_headers(runner_test_pch PRIVATE <gtest/gtest.h>)
  target_compile_definitions(runner_test_pch PRIVATE
    RUNNER_BUILD_DIR="${CMAKE_BINARY_DIR}" RUNNER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(runner_test_pch PRIVATE runner_lib GTest::gtest)
  # A test's own code (the cases, not the code under test, which keeps the build's optimisation in
  # the runner library, the games' code and the test helpers) compiles unoptimised: it compiles
  # about a third cheaper so (docs/testing.md has the figures), and a game case spends its time in
  # the runner, not in its own lines. The sanitizer build compiles them the same way.
  set(test_optimisation -O0)
  target_compile_options(runner_test_pch PRIVATE ${test_optimisation})
  # The host layer's tests compile with the platform's definitions (SDL's _REENTRANT among them),
  # which the header above was not made with: GCC would skip it and parse GoogleTest again in each
  # of their sources. They get one made with the same definitions.
  add_library(runner_test_pch_platform OBJECT ${pch_source})
  target_precompile_headers(runner_test_pch_platform PRIVATE <gtest/gtest.h>)
  target_compile_definitions(runner_test_pch_platform PRIVATE
    RUNNER_BUILD_DIR="${CMAKE_BINARY_DIR}" RUNNER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(runner_test_pch_platform PRIVATE runner_lib runner_platform GTest::gtest)
  target_compile_options(runner_test_pch_platform PRIVATE ${test_optimisation})
  # Test sources are compiled together, a few to a translation unit, into one program per folder:
  # most of a test source's compile is parsing and instantiating the same headers, so a folder's
  # sources built as one program cost about half of what one program each cost, and link once.
  # Sources in one folder therefore must not define the same names at file scope (helpers in
  # anonymous namespaces included). Sources whose runs need a lock of their own (below) stay one
  # program each, named after the source as before.
  set(groups "")
  foreach(src ${test_sources})
    get_filename_component(name ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel_dir ${CMAKE_SOURCE_DIR} ${dir})
    runner_test_label(${src} label)
    # How the program's cases run: in parts, shuffled (runner_add_test_parts). Sources whose cases
    # run other programs or start a game say so, and go to programs of their own:
    #   "// test-runs: apart"   each case runs other programs in a folder of its own (the routes
    #                           play the game program, the layer rule's cases build small source
    #                           trees): the cases run side by side, one process each.
    #   "// test-runs: parts"   each case starts the game inside the test process (the games'
    #                           in-process tests): they run in parts as every program does.
    file(STRINGS ${src} apart REGEX "^// test-runs: apart$" LIMIT_COUNT 1)
    file(STRINGS ${src} parts REGEX "^// test-runs: parts$" LIMIT_COUNT 1)
    set(runs "")
    if(apart)
      set(runs apart)
    elseif(parts)
      set(runs parts)
    endif()
    # A source whose runs take long names its own time-out: "// test-timeout: SECONDS".
    file(STRINGS ${src} own_timeout REGEX "^// test-timeout: [0-9]+$" LIMIT_COUNT 1)
    set(timeout "")
    if(own_timeout)
      string(REGEX REPLACE "^// test-timeout: " "" timeout "${own_timeout}")
    endif()
    # The end-to-end cases and the games' whole program runs write their runs into folders named
    # after each case: such a source keeps a program, and a lock, of its own, so that no two runs of
    # its cases overlap.
    # A source that must not share a program with its folder's others (it stands in a runner type
    # of its own, say) names the program it goes to: "// test-program: NAME".
    file(STRINGS ${src} own_program REGEX "^// test-program: [A-Za-z0-9_]+$" LIMIT_COUNT 1)
    if(NOT runs AND (label STREQUAL "e2e" OR label MATCHES "^game[0-9]$"))
      set(group "test_${name}")
      set(locked_${group} ON)
    elseif(own_program)
      string(REGEX REPLACE "^// test-program: " "test_" group "${own_program}")
    else()
      string(REPLACE "/" "_" group "test_${rel_dir}")
      set(group "${group}_${label}")
      if(runs)
        set(group "${group}_${runs}")
      endif()
      if(timeout)
        set(group "${group}_t${timeout}")
      endif()
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
      set(sources_${group} "")
      set(label_${group} ${label})
      set(runs_${group} "${runs}")
      set(timeout_${group} "${timeout}")
    endif()
    list(APPEND sources_${group} ${src})
  endforeach()

  get_property(extra GLOBAL PROPERTY RUNNER_TEST_LIBS)
  # scripts/sanitize builds only the test programs of the labels it runs: "PROGRAM LABEL [RUNS]" a line.
  set(program_list "")
  foreach(target ${groups})
    set(sources ${sources_${target}})
    set(label ${label_${target}})
    string(APPEND program_list "${target} ${label} ${runs_${target}}\n")
    add_executable(${target} ${sources} $<TARGET_OBJECTS:runner_test_environment>)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # The precompiled header fits only with the same optimisation (see runner_test_pch above).
    target_compile_options(${target} PRIVATE ${test_optimisation})
    target_compile_definitions(${target} PRIVATE
      RUNNER_BUILD_DIR="${CMAKE_BINARY_DIR}" RUNNER_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE runner_test_support GTest::gtest_main GTest::gmock)
    list(GET sources 0 first)
    # The host layer's own tests drive the platform directly.
    if(first MATCHES "^${CMAKE_SOURCE_DIR}/host/")
      target_link_libraries(${target} PRIVATE runner_platform)
      target_precompile_headers(${target} REUSE_FROM runner_test_pch_platform)
    else()
      target_precompile_headers(${target} REUSE_FROM runner_test_pch)
    endif()
    # A game's tests link its compiled code.
    if(first MATCHES "^${CMAKE_SOURCE_DIR}/games/first/" AND TARGET first_game_code)
      target_link_libraries(${target} PRIVATE first_game_code)
    endif()
    if(first MATCHES "^${CMAKE_SOURCE_DIR}/games/second/" AND TARGET second_game_code)
      target_link_libraries(${target} PRIVATE second_game_code)
    endif()
    # Libraries that areas offer to tests (the data-file tool's library, a game's code).
    if(extra)
      target_link_libraries(${target} PRIVATE ${extra})
    endif()
    # Every run goes through run-gtest, which fails a program that ends before printing its result.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/run-gtest)
    set(lock "")
    if(locked_${target})
      set(lock RESOURCE_LOCK ${target})
    endif()
    set(timeout "")
    # CTest starts the costliest tests first, so that a long game run does not start last and keep
    # the other jobs waiting. A fresh build has no measured costs yet: a program's own time-out, or
    # its cases running apart or in parts (game runs), stand in for a case's until CTest has
    # measured its own (build/Testing/); a part costs as much as its cases.
    set(cost 0)
    if(runs_${target})
      set(cost 100)
    endif()
    if(timeout_${target})
      math(EXPR seconds "${timeout_${target}} * ${RUNNER_TEST_TIMEOUT_SCALE}")
      set(timeout TIMEOUT ${seconds})
      set(cost ${timeout_${target}})
    endif()
    if(runs_${target} STREQUAL "apart")
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${label} ${timeout} COST ${cost})
      continue()
    endif()
    # Every other program runs in parts, shuffled: a case that leaves state behind for another one
    # shows up, whichever source either stands in, in whichever part the two meet. A part prints its
    # order at the start ("Randomizing tests' orders with a seed of N"); --gtest_random_seed=N with
    # the part's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX runs it again.
    foreach(src ${sources})
      runner_test_cases(${src} cases)
      foreach(case ${cases})
        if(DEFINED case_${target}_${case})
          message(FATAL_ERROR "test case ${case} stands in both ${case_${target}_${case}} and ${src}, "
                              "which are built into one program (${target})")
        endif()
        set(case_${target}_${case} ${src})
      endforeach()
    endforeach()
    runner_add_test_parts(${target} ${label} "${timeout_${target}}" ${cost} "${lock}" ${sources})
  endforeach()
  if(CMAKE_BUILD_TYPE STREQUAL "Sanitize")
    file(WRITE ${CMAKE_BINARY_DIR}/test-programs.txt "${program_list}")
  endif()
endfunction()
