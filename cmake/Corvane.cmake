# Project-wide options, compiler flags and the two helpers every subsystem folder uses:
#   corvane_library(<target> DEPENDS ...)  static library of every .cpp below the folder, tests/ excluded
#   corvane_tests(<target> DEPENDS ...)    one GoogleTest program of every tests/*.cpp below the folder
#                                          (or below FOLDER), run whole or in SHARDS processes
include_guard(GLOBAL)

option(CORVANE_TESTS "Build the test programs" ON)
option(CORVANE_EXAMPLES "Build the example programs" ON)
option(CORVANE_BENCH "Build the benchmark programs" OFF)
option(CORVANE_FUZZ "Build the libFuzzer targets (clang only) and give the engine's libraries their coverage" OFF)
option(CORVANE_WERROR "Treat warnings as errors" OFF)
option(CORVANE_UNITY "Unity builds of the subsystem libraries and test programs" OFF)
# Sources a unity file joins; 0 joins a whole target in one, which shows every clash of file-local names.
# A library's sources share its own headers and the rows above, whose inline code each unity file parses
# and (optimised) generates again: the large libraries build in about a sixth less CPU time at 32 sources
# a file than at 16, and at 64 in a seventh less than at 32 without optimisation and a third less at
# -O2; two cores stay busy all the same.
set(CORVANE_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per unity file when CORVANE_UNITY is on (0: all of a target)")
# Test programs join more sources a unity file: their sources share the test frameworks and the headers
# of the row they test, whose templates (matchers, containers, the row's own) each unity file parses and
# generates code for again, and that repeated work is most of what a test source costs to build. A
# whole program of 50 sources builds in about two thirds of the time of its four files of 16.
set(CORVANE_TEST_UNITY_BATCH_SIZE 64 CACHE STRING "Sources per unity file of a test program when CORVANE_UNITY is on (0: all of it)")
# Extra compile flags of the test programs only. The CI presets build tests without optimisation and
# without debug information: test bodies are large and simple, generating optimised code for them is most
# of the build's time and their line tables a fifth of the rest, and a failure names its test's file and
# line through GoogleTest anyway; the engine code they drive keeps its own flags (and its lines in a
# sanitizer's report). The ci preset also builds the test bodies without UndefinedBehaviorSanitizer's
# checks (a quarter of their compile time): every library, stand-in and module they drive keeps them,
# AddressSanitizer still checks what the tests hand the engines and read back, and the dev preset's
# programs build their tests with both.
set(CORVANE_TEST_CXX_FLAGS "" CACHE STRING "Extra compile flags of the GoogleTest programs (e.g. -O0 -g0)")
set(CORVANE_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined | thread | empty")
# The sanitizer builds compile everything without optimisation (cheapest to build), but most of their tests'
# run time is spent in a few libraries that do the heavy work on pictures, sound and streams, or that
# every edit of a title goes through (the title framework's keyed structures, locks and transactions):
# those (CORVANE_HOT_LIBRARIES) get these extra flags (the presets: -O1), under the same sanitizers and
# warnings. Each is a library whose tests' time saved is larger than the time its optimised build adds.
set(CORVANE_HOT_CXX_FLAGS "" CACHE STRING "Extra compile flags of the libraries CORVANE_HOT_LIBRARIES names (e.g. -O1)")
set(CORVANE_HOT_LIBRARIES outside_gdiplus outside_host dvd_base dvd_tree dvd_media outside_gdi outside_direct3d vcd_disc_parts
    video_zqp video_zkl outside_morlane title_framework video_bitmap video_panzoom_global audio_reverb
    outside_vst2)
# A tree that runs only some of the test programs (CORVANE_RUN_TARGETS; CI's optimised tree) gives the
# libraries that none of those programs reaches these flags (CI: -O0): optimising code that tree never
# runs checks nothing. The benchmarks that are measured build in a tree of their own (preset release).
set(CORVANE_RUN_TARGETS "" CACHE STRING "The programs a tree runs (with CORVANE_UNRUN_CXX_FLAGS)")
set(CORVANE_UNRUN_CXX_FLAGS "" CACHE STRING "Extra compile flags of the libraries no program of CORVANE_RUN_TARGETS reaches")
# Test programs made of their THREADED tests only in this tree, as under ThreadSanitizer every program
# that names them is (CI's optimised tree: the programs it runs for their threads, whose other tests
# check nothing there that the sanitizer build does not).
set(CORVANE_THREADED_SUBSETS "" CACHE STRING "The test programs this tree makes of their THREADED tests only")

find_package(Threads REQUIRED)

find_program(CORVANE_CCACHE ccache)
if(CORVANE_CCACHE)
  # ccache caches the compilations that use the test programs' precompiled header only with these; paths
  # relative to the source folder let clones and worktrees of the project on one machine share results.
  set(launcher env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CORVANE_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# lld links the programs and libraries a few times faster than GNU ld (scripts/packages.txt installs it).
option(CORVANE_LLD "Link with lld when it is installed" ON)
if(CORVANE_LLD)
  find_program(CORVANE_LLD_PROGRAM ld.lld)
  if(CORVANE_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

add_compile_options(-Wall -Wextra)
# GCC marks the static locals of inline functions and templates as unique symbols, and glibc never
# unmaps a library that defines one: the deliverables could not be unloaded and loaded afresh.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-gnu-unique)
endif()
if(CORVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(CORVANE_SANITIZE)
  add_compile_options(-fsanitize=${CORVANE_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CORVANE_SANITIZE})
  if(CORVANE_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# With the fuzz targets in the tree, the rows and libraries whose code they drive
# (CORVANE_FUZZED_LIBRARIES: the readers and parsers of outside input and what those call, in the engine,
# the foundation library, the video effects and the title engine) and the deliverables made of them
# carry libFuzzer's coverage instrumentation, without which a target's inputs are mutated blind; the
# drivers link libFuzzer itself (fuzz/CMakeLists.txt), and the stand-ins that read outside files take the
# flags in their own folders. Test programs, the other stand-ins and the libraries no fuzz target
# reaches (the instrumentation makes a batch compile a third longer) go without it, and the sanitizer
# runtimes answer the instrumentation's calls in every other program.
set(CORVANE_FUZZ_COVERAGE "")
set(CORVANE_FUZZED_LIBRARIES dvd_base dvd_tree dvd_io dvd_streams dvd_media dvd_engine foundation_frame
    foundation_file video_panzoom_chunkfile audio_noise_reduction video_bitmap video_zkl video_stabiliser
    title_document title_layout)
if(CORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CORVANE_FUZZ needs clang (the ci preset).")
  endif()
  set(CORVANE_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()

if(CORVANE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
endif()

# Folders (from the project root) whose sources stay out of unity files and compile one by one: code
# still being written, whose file-local names may clash. Drop an entry once its folder builds with
# CORVANE_UNITY_BATCH_SIZE=0.
set(CORVANE_UNITY_SKIP "")

# Unity build of a target when CORVANE_UNITY is on. The sources of one target then share translation
# units, so their file-local names (anonymous namespaces, statics, macros) must differ across the target.
# BATCH gives the sources a unity file joins (CORVANE_UNITY_BATCH_SIZE by default).
function(corvane_unity target)
  if(NOT CORVANE_UNITY)
    return()
  endif()
  cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
  if(NOT DEFINED ARG_BATCH)
    set(ARG_BATCH ${CORVANE_UNITY_BATCH_SIZE})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
  # GCC takes the sources a unity file includes for headers and so warns of every class in them that
  # derives from or holds a type of the file's anonymous namespace (test fixtures, pimpl members).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    foreach(folder IN LISTS CORVANE_UNITY_SKIP)
      string(FIND "${path}" "${folder}" at)
      if(at EQUAL 0)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Reads cmake/layers.txt: sets CORVANE_LAYERS (the layer names, lowest first) and, for each layer L,
# CORVANE_LAYER_PATHS_<L> (its folders and file stems), in the caller's scope.
function(corvane_read_layers)
  file(STRINGS "${PROJECT_SOURCE_DIR}/cmake/layers.txt" lines)
  set(layers "")
  set(current "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    if(line MATCHES "^[ \t]*$")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" fields "${line}")
    if(NOT line MATCHES "^[ \t]")
      list(POP_FRONT fields current)
      list(APPEND layers ${current})
    endif()
    list(APPEND paths_${current} ${fields})
  endforeach()
  set(CORVANE_LAYERS ${layers} PARENT_SCOPE)
  foreach(layer IN LISTS layers)
    set(CORVANE_LAYER_PATHS_${layer} ${paths_${layer}} PARENT_SCOPE)
  endforeach()
endfunction()

# Static libraries of the engine's layers from every source below <folder> (tests excluded), each
# source in the layer of cmake/layers.txt whose path matches it longest. LAYERS names the layers to
# make, lowest first; each links the one before it, and the lowest the shared base (base/).
# USES_<layer> gives a layer's outside dependencies; BATCH the sources a unity file of a layer joins
# (CORVANE_UNITY_BATCH_SIZE by default).
function(corvane_layer_libraries folder)
  # The layer names run from LAYERS to the first USES_ keyword (the first parse cannot know those).
  cmake_parse_arguments(FIRST "" "BATCH" "LAYERS" ${ARGN})
  set(keywords LAYERS)
  foreach(layer IN LISTS FIRST_LAYERS)
    if(layer MATCHES "^USES_")
      break()
    endif()
    list(APPEND keywords USES_${layer})
  endforeach()
  cmake_parse_arguments(ARG "" "BATCH" "${keywords}" ${ARGN})
  set(batch "")
  if(DEFINED ARG_BATCH)
    set(batch BATCH ${ARG_BATCH})
  endif()
  corvane_read_layers()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
       "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  list(FILTER sources EXCLUDE REGEX "/tests(_alone)?/")
  # Sources at the top of the folder, and those of its api/ folder (the exported C functions), are the
  # deliverables' own.
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/[^/]*$")
  list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/api/")
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    string(REGEX REPLACE "\\.[^./]*$" "" stem "${rel}")
    set(best "")
    set(best_length -1)
    foreach(layer IN LISTS ARG_LAYERS)
      foreach(path IN LISTS CORVANE_LAYER_PATHS_${layer})
        string(LENGTH "${path}" length)
        if(length GREATER best_length)
          string(FIND "${rel}" "${path}/" at)
          if(stem STREQUAL path OR at EQUAL 0)
            set(best ${layer})
            set(best_length ${length})
          endif()
        endif()
      endforeach()
    endforeach()
    if(NOT best)
      message(FATAL_ERROR "${rel} is in none of the layers ${ARG_LAYERS} (cmake/layers.txt)")
    endif()
    list(APPEND sources_${best} ${source})
  endforeach()
  set(below "")
  foreach(layer IN LISTS ARG_LAYERS)
    add_library(${layer} STATIC ${sources_${layer}})
    target_include_directories(${layer} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${layer} PUBLIC corvane_base ${below} ${ARG_USES_${layer}})
    if(layer IN_LIST CORVANE_FUZZED_LIBRARIES)
      target_compile_options(${layer} PRIVATE ${CORVANE_FUZZ_COVERAGE})
    endif()
    corvane_unity(${layer} ${batch})
    set(below ${layer})
  endforeach()
endfunction()

# A library of every source below the folder, tests excluded (and the sources EXCLUDE names, relative
# to the folder: a deliverable's own entry file), over the shared base (base/) and DEPENDS.
# Stand-ins that hold process-wide state (SHARED) are shared libraries, so that every deliverable and
# program of one process sees one copy of it; they show all their symbols, as the platform's own
# libraries do.
function(corvane_library target)
  cmake_parse_arguments(ARG "SHARED" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  list(FILTER sources EXCLUDE REGEX "/tests(_alone)?/")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default C_VISIBILITY_PRESET default
                                               VISIBILITY_INLINES_HIDDEN OFF)
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC corvane_base ${ARG_DEPENDS})
  if(target IN_LIST CORVANE_FUZZED_LIBRARIES)
    target_compile_options(${target} PRIVATE ${CORVANE_FUZZ_COVERAGE})
  endif()
  corvane_unity(${target})
endfunction()

# GoogleTest and GoogleMock are parsed once for all test programs: a precompiled header made by this
# object library and reused by every program (same flags, same definitions). It holds the test
# frameworks only, so that a missing include of an engine header still fails to compile.
option(CORVANE_TEST_PCH "Precompile the test frameworks' headers for the test programs" ON)
option(CORVANE_LIBRARY_PCH "Precompile the standard library's headers for every target but the test programs" ON)
function(corvane_test_pch target)
  if(NOT CORVANE_TEST_PCH)
    return()
  endif()
  if(NOT TARGET corvane_test_pch)
    if(NOT EXISTS ${PROJECT_BINARY_DIR}/corvane_test_pch.cpp)
      file(WRITE ${PROJECT_BINARY_DIR}/corvane_test_pch.cpp "// Makes the test programs' precompiled header.\n")
    endif()
    add_library(corvane_test_pch OBJECT ${PROJECT_BINARY_DIR}/corvane_test_pch.cpp)
    # Compiled as the programs are (position-independent executables), or GCC refuses the header.
    set_target_properties(corvane_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(corvane_test_pch PRIVATE -fPIE)
    target_link_libraries(corvane_test_pch PRIVATE GTest::gmock GTest::gtest)
    target_compile_definitions(corvane_test_pch PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    corvane_test_flags(corvane_test_pch)
    if(CORVANE_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(corvane_test_pch PRIVATE -Wno-subobject-linkage)
    endif()
    target_precompile_headers(corvane_test_pch PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
  endif()
  # A program with C sources too (a header checked as C) precompiles the frameworks for its C++ sources
  # itself: the shared header has no C form to reuse.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.c$")
  if(sources)
    target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>"
                              "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  else()
    target_precompile_headers(${target} REUSE_FROM corvane_test_pch)
  endif()
endfunction()

# The test programs' own flags (CORVANE_TEST_CXX_FLAGS), after the build type's, so that they win.
function(corvane_test_flags target)
  if(CORVANE_TEST_CXX_FLAGS)
    separate_arguments(flags UNIX_COMMAND "${CORVANE_TEST_CXX_FLAGS}")
    target_compile_options(${target} PRIVATE ${flags})
    set_property(GLOBAL APPEND PROPERTY CORVANE_TEST_PROGRAMS ${target})
  endif()
endfunction()

# Where the test programs' flags leave sanitizers out of the test bodies (and the benchmarks' own code,
# which takes the same flags), the engine sources a test program compiles in itself (a module's entry
# points tested in-process) get them back, each in a compile unit of its own: only the programs' own
# code goes without. Called once, at the end of the top
# folder's CMakeLists.txt, when every program has its sources.
function(corvane_test_engine_sources)
  if(NOT CORVANE_SANITIZE OR NOT CORVANE_TEST_CXX_FLAGS MATCHES "-fno-sanitize=")
    return()
  endif()
  get_property(programs GLOBAL PROPERTY CORVANE_TEST_PROGRAMS)
  foreach(target IN LISTS programs)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(source MATCHES "^\\$<" OR source MATCHES "(^|/)tests(_alone)?/[^/]*$" OR NOT source MATCHES "\\.(cpp|cc|c)$")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${source}")
        set(source "${folder}/${source}")
      endif()
      # The benchmarks' own sources and what the build generates (resources, the precompiled header's
      # unit) are the programs' own code too.
      string(FIND "${source}" "${CMAKE_BINARY_DIR}/" generated)
      string(FIND "${source}" "${PROJECT_SOURCE_DIR}/bench/" benchmark)
      if(generated EQUAL 0 OR benchmark EQUAL 0)
        continue()
      endif()
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                                  COMPILE_OPTIONS "-fsanitize=${CORVANE_SANITIZE}")
    endforeach()
  endforeach()
endfunction()

# Leaks inside outside libraries that are not ours to free (cmake/lsan-suppressions.txt).
# LeakSanitizer's exit-time scan of dynamically allocated thread-local blocks crashes now and then
# ("Tracer caught signal 11") in programs that load and unload libraries with thread-local storage
# (the GL, font and codec libraries, plug-in modules); those blocks are not tracked, so the scan skips
# them. Heap leaks are still reported.
set(CORVANE_LSAN_ENV "ASAN_OPTIONS=intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-suppressions.txt")
# The environment of every test program: the test switch, the sanitizer options above, and a user
# application-data folder of the build tree (a path on drive C:, the host's root), where the engine
# keeps its settings, so that no test writes into the home folder of whoever runs it; and a folder of
# the build tree in which test media that several programs (and the shards of one) make with the same
# command are made once and shared (CORVANE_TEST_MEDIA, read by outsidetool::MadeOnce).
string(REPLACE "/" "\\" corvane_test_appdata "C:${CMAKE_BINARY_DIR}/test-appdata")
set(CORVANE_TEST_ENV
    "CORVANE_TEST=1;${CORVANE_LSAN_ENV};APPDATA=${corvane_test_appdata};CORVANE_TEST_MEDIA=${CMAKE_BINARY_DIR}/test-media")

# CTest runs a test program whole, or in SHARDS processes that each take every SHARDS-th test (GoogleTest's
# sharding): one process per test would spend more on start-up (sanitizer runtimes) than on the tests.
# The slowest programs are sharded, so that the cores stay busy to the end; their shards start first
# (COST) and each has a temporary folder of its own (the engine's build work folder there has a fixed
# name, which two shards building at once would share). Only failures are printed in full.
function(corvane_add_test_program target shards)
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${CORVANE_TEST_ENV}")
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE ${last})
    set(temporary ${CMAKE_CURRENT_BINARY_DIR}/${target}.${shard}-temp)
    file(MAKE_DIRECTORY ${temporary})
    add_test(NAME ${target}.${shard} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target}.${shard} PROPERTIES COST 100 ENVIRONMENT
                         "${CORVANE_TEST_ENV};TMPDIR=${temporary};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endfunction()

function(corvane_tests target)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS;FOLDER" "DEPENDS;THREADED;THREADED_DEPENDS;EXCLUDE" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  # FOLDER: the folder below which the tests are, when it is not this one.
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # Every tests/ folder at any depth below this one (dvd/files/api/fsapi/tests/ too).
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_FOLDER}/*.cpp")
  list(FILTER sources INCLUDE REGEX "/tests/[^/]*\\.cpp$")
  list(REMOVE_DUPLICATES sources)
  # EXCLUDE: folders below this one that are subsystems of their own, with their own test programs.
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_FOLDER}/${folder}/")
  endforeach()
  # Under ThreadSanitizer (and in a tree that names the program in CORVANE_THREADED_SUBSETS) a program
  # whose folder names its threaded tests (THREADED: folders or files below this one, with the helper
  # sources they use) is made of those only, over the layers they need (THREADED_DEPENDS; DEPENDS when
  # not given).
  if((CORVANE_SANITIZE STREQUAL "thread" OR target IN_LIST CORVANE_THREADED_SUBSETS) AND ARG_THREADED)
    set(threaded "")
    foreach(source IN LISTS sources)
      file(RELATIVE_PATH rel ${ARG_FOLDER} ${source})
      foreach(path IN LISTS ARG_THREADED)
        string(FIND "${rel}" "${path}/" at)
        if(rel STREQUAL path OR at EQUAL 0)
          list(APPEND threaded ${source})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES threaded)
    set(sources ${threaded})
    if(ARG_THREADED_DEPENDS)
      set(ARG_DEPENDS ${ARG_THREADED_DEPENDS})
    endif()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main)
  # Tests find their data beside the sources they test.
  target_compile_definitions(${target} PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  corvane_test_flags(${target})
  corvane_unity(${target} BATCH ${CORVANE_TEST_UNITY_BATCH_SIZE})
  corvane_test_pch(${target})
  corvane_add_test_program(${target} ${ARG_SHARDS})
endfunction()

# Tests of a program that spend minutes of processor time in the unoptimised sanitizer build and
# seconds in an optimised one (long signal runs at one frame a call, volumes as large as a disc holds):
# a test of their own, <program>.<name>, running the GoogleTest filter patterns given, which the
# program's other tests (whole or in shards) leave out. scripts/test.sh runs it in the optimised tree
# only (its opt_only_tests), so that the sanitizer build's time goes to the tests its checks serve.
function(corvane_optimised_only_tests target name)
  if(NOT TARGET ${target})
    return()
  endif()
  list(JOIN ARGN ":" patterns)
  set(tests "")
  if(TEST ${target})
    list(APPEND tests ${target})
  endif()
  foreach(shard RANGE 15)
    if(TEST ${target}.${shard})
      list(APPEND tests ${target}.${shard})
    endif()
  endforeach()
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT environment)
    # A filter the test has already leaves out more (only negative filters are set here).
    if(environment MATCHES "GTEST_FILTER=-")
      string(REGEX REPLACE "GTEST_FILTER=-([^;]*)" "GTEST_FILTER=-\\1:${patterns}" environment "${environment}")
    else()
      list(APPEND environment "GTEST_FILTER=-${patterns}")
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
  set(temporary ${CMAKE_CURRENT_BINARY_DIR}/${target}.${name}-temp)
  file(MAKE_DIRECTORY ${temporary})
  add_test(NAME ${target}.${name} COMMAND ${target} --gtest_brief=1 --gtest_filter=${patterns})
  set_tests_properties(${target}.${name} PROPERTIES COST 500 ENVIRONMENT "${CORVANE_TEST_ENV};TMPDIR=${temporary}")
endfunction()

# A test program of its own for tests that need a process in which nothing else runs, built from the
# named sources only (tests_alone/ folders hold such tests).
function(corvane_alone_tests target)
  if(NOT CORVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} GTest::gmock GTest::gtest_main Threads::Threads)
  # Defined as in the other test programs, so that the precompiled test frameworks fit.
  target_compile_definitions(${target} PRIVATE CORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  corvane_test_flags(${target})
  corvane_unity(${target} BATCH ${CORVANE_TEST_UNITY_BATCH_SIZE})
  corvane_test_pch(${target})
  corvane_add_test_program(${target} ${ARG_SHARDS})
endfunction()

# A shared library made whole from static subsystem libraries (the deliverables). Every object of
# every part goes in once, between whole-archive flags; the parts then follow plainly so that their
# own dependencies are linked. (LINK_LIBRARY:WHOLE_ARCHIVE would repeat the archives of a
# dependency cycle, such as dvd_tree and dvd_platform, and so define their symbols twice.)
# EXPORTS names a version script that decides what the deliverable shows instead: the parts' symbols
# marked visible are then not hidden, and the script hides the rest. FUZZED: fuzz targets drive the
# deliverable's own sources, which then carry the coverage instrumentation as its parts do (its script
# must hide the instrumentation's section symbols).
function(corvane_deliverable target)
  cmake_parse_arguments(ARG "FUZZED" "EXPORTS" "SOURCES;PARTS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  if(ARG_FUZZED)
    target_compile_options(${target} PRIVATE ${CORVANE_FUZZ_COVERAGE})
  endif()
  set(archives "")
  foreach(part IN LISTS ARG_PARTS)
    get_target_property(type ${part} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${part}>")
    endif()
  endforeach()
  # Only the deliverable's own sources export: the engine's archives stay inside it. Otherwise the
  # outside libraries loaded with it bind to its copies of shared template code, and one that can
  # never be unloaded (a library with unique symbols) would keep the deliverable mapped for good.
  if(ARG_EXPORTS)
    set(hiding -Wl,--version-script=${ARG_EXPORTS})
    set(script ${ARG_EXPORTS})
  else()
    set(script ${PROJECT_SOURCE_DIR}/cmake/deliverable-exports.map)
    set(hiding -Wl,--exclude-libs,ALL -Wl,--version-script=${script})
  endif()
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive ${hiding}
                        ${ARG_PARTS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  # Its own sources join one unity file and take the libraries' precompiled standard headers, as the
  # libraries' sources do: most of a deliverable's few small sources' time is parsing those again.
  corvane_unity(${target})
endfunction()

# The sanitizer runtime (a ':'-separated list of shared libraries) that an outside program built
# without sanitizers must preload to load a module of this tree; "" when the tree has no sanitizer.
function(corvane_sanitizer_runtime out)
  set(runtime "")
  if(CORVANE_SANITIZE MATCHES "address")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                      OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    else()
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so OUTPUT_VARIABLE asan
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libubsan.so OUTPUT_VARIABLE ubsan
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(runtime "${asan}:${ubsan}")
    endif()
  elseif(CORVANE_SANITIZE MATCHES "thread")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.tsan-x86_64.so
                    OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(${out} "${runtime}" PARENT_SCOPE)
endfunction()

# Builds the modules before the test program and hands it each module's path as PLUGIN_<MODULE>.
function(corvane_test_plugins target)
  if(NOT TARGET ${target})
    return()
  endif()
  add_dependencies(${target} ${ARGN})
  foreach(module IN LISTS ARGN)
    string(TOUPPER ${module} name)
    target_compile_definitions(${target} PRIVATE PLUGIN_${name}="$<TARGET_FILE:${module}>")
  endforeach()
endfunction()

# Gives the libraries CORVANE_HOT_LIBRARIES names their extra flags (CORVANE_HOT_CXX_FLAGS), after the build
# type's, so that they win. Called once, at the end of the top folder's CMakeLists.txt.
function(corvane_hot_libraries)
  if(NOT CORVANE_HOT_CXX_FLAGS)
    return()
  endif()
  separate_arguments(flags UNIX_COMMAND "${CORVANE_HOT_CXX_FLAGS}")
  foreach(target IN LISTS CORVANE_HOT_LIBRARIES)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE ${flags})
    endif()
  endforeach()
endfunction()

# The standard library's headers, parsed once for every target but the test programs (which share the
# test frameworks' precompiled header): most of a small compile unit's time is parsing them again (a
# unity file of a few sources builds in about half the time with them precompiled without
# optimisation, a sixth less at -O2). The compilers take a precompiled header only when it was made
# with the same optimisation, sanitizers, visibility and code model, so the targets share one header
# for each set of those they use (their own compile options, visibility and position independence):
# the fuzzed rows, the optimised rows of CORVANE_HOT_LIBRARIES, the stand-ins that show all their
# symbols and the uninstrumented programs each have theirs. It holds standard headers only and no
# definitions, so that a target's own definitions and every project header mean what they mean
# without it; sources with options of their own and targets with C sources parse the headers
# themselves, and scripts/check-alone.sh compiles changed sources without it. Called once, at the end
# of the top folder's CMakeLists.txt, after every target has its options.
function(corvane_library_pch)
  if(NOT CORVANE_LIBRARY_PCH)
    return()
  endif()
  set(headers <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional> <map>
              <memory> <mutex> <optional> <set> <span> <sstream> <string> <string_view> <thread>
              <unordered_map> <utility> <vector>)
  set(stub ${PROJECT_BINARY_DIR}/corvane_library_pch.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Makes the libraries' precompiled headers.\n")
  endif()
  # Every target that compiles C++ and has no precompiled header of its own (the test programs share
  # the test frameworks').
  corvane_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(cxx_sources ${sources})
    list(FILTER cxx_sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
    set(c_sources ${sources})
    list(FILTER c_sources INCLUDE REGEX "\\.c$")
    if(c_sources OR NOT cxx_sources)
      continue()
    endif()
    # What the header must be made with: the target's own options (warnings aside), its visibility and
    # whether it is a program (position-independent executable code) or a library.
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options "")
    endif()
    list(FILTER options EXCLUDE REGEX "^-W")
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    get_target_property(inlines ${target} VISIBILITY_INLINES_HIDDEN)
    set(program OFF)
    if(type STREQUAL "EXECUTABLE")
      set(program ON)
    endif()
    string(MD5 key "${options}|${visibility}|${inlines}|${program}")
    string(SUBSTRING ${key} 0 8 key)
    set(pch corvane_library_pch_${key})
    if(NOT TARGET ${pch})
      add_library(${pch} OBJECT ${stub})
      target_compile_options(${pch} PRIVATE ${options})
      if(visibility)
        set_target_properties(${pch} PROPERTIES CXX_VISIBILITY_PRESET ${visibility})
      endif()
      if(NOT inlines STREQUAL "inlines-NOTFOUND")
        set_target_properties(${pch} PROPERTIES VISIBILITY_INLINES_HIDDEN ${inlines})
      endif()
      if(program)
        set_target_properties(${pch} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${pch} PRIVATE -fPIE)
      endif()
      target_precompile_headers(${pch} PRIVATE ${headers})
    endif()
    # A source with options of its own (another rounding mode) parses the headers itself.
    foreach(source IN LISTS sources)
      get_source_file_property(own ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      if(own)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endforeach()
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endforeach()
endfunction()

# The project's targets that the given ones reach, themselves included, in <out> of the caller's scope: what
# each links and what it depends on (the modules and programs it loads, add_dependencies), and what those
# reach; imported targets are left out.
function(corvane_reached out)
  set(reached "")
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending target)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" target "${target}")
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(aliased ${target} ALIASED_TARGET)
    if(aliased)
      set(target ${aliased})
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(imported OR target IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${target})
    get_target_property(type ${target} TYPE)
    set(properties INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND properties LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
    endif()
    foreach(property IN LISTS properties)
      get_target_property(items ${target} ${property})
      if(items)
        list(APPEND pending ${items})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

# Gives the libraries that no program of CORVANE_RUN_TARGETS reaches CORVANE_UNRUN_CXX_FLAGS. A program
# reaches what it links and what it depends on (the modules and programs it loads), and what those reach.
# Called once, at the end of the top folder's CMakeLists.txt.
function(corvane_unrun_libraries)
  if(NOT CORVANE_RUN_TARGETS OR NOT CORVANE_UNRUN_CXX_FLAGS)
    return()
  endif()
  corvane_reached(reached ${CORVANE_RUN_TARGETS})
  separate_arguments(flags UNIX_COMMAND "${CORVANE_UNRUN_CXX_FLAGS}")
  corvane_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$" AND NOT target IN_LIST reached)
      target_compile_options(${target} PRIVATE ${flags})
    endif()
  endforeach()
endfunction()

# Every target the project's folders define, in <out> of the caller's scope.
function(corvane_all_targets out)
  set(all "")
  set(folders ${PROJECT_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Writes <build>/link-graph.txt for scripts/check-layers.py: for every target of the project, the
# targets it links (link items that are targets, $<LINK_ONLY:...> unwrapped, and the targets whose
# objects it is made of) and its sources relative
# to the source folder, in blocks of three lines ("target NAME", "links ...", "sources ...").
# Called once, at the end of the top folder's CMakeLists.txt, when every target has its links.
function(corvane_write_link_graph)
  set(text "")
  corvane_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    set(items "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND items ${direct})
      endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND items ${interface})
    endif()
    # A target made of another's objects ($<TARGET_OBJECTS:...> among its sources) has its code.
    get_target_property(listed ${target} SOURCES)
    foreach(source IN LISTS listed)
      if(source MATCHES "^\\$<TARGET_OBJECTS:([^>]*)>$")
        list(APPEND items ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set(links "")
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      if(TARGET ${item})
        list(APPEND links ${item})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES links)
    set(sources "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(listed ${target} SOURCES)
      foreach(source IN LISTS listed)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        if(NOT IS_ABSOLUTE ${source})
          set(source ${source_dir}/${source})
        endif()
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
        if(NOT rel MATCHES "^\\.\\./")
          list(APPEND sources ${rel})
        endif()
      endforeach()
    endif()
    string(REPLACE ";" " " links "${links}")
    string(REPLACE ";" " " sources "${sources}")
    string(APPEND text "target ${target}\nlinks ${links}\nsources ${sources}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/link-graph.txt "${text}")
endfunction()

# GCC 12's optimiser takes the length checks of libstdc++'s string and comparison code for possible
# copies of more than half the address space (GCC bugs 105329 and 105651, mended in GCC 13): a string
# literal joined to a temporary string, a string made from a literal, a key compared in a map. The
# sources below hold such code, and only they go without -Wstringop-overflow, -Wstringop-overread,
# -Wrestrict and -Warray-bounds, with GCC 12 only (every warning of each was of that kind: a full
# release build showed them); every other source and compiler keeps the warnings. Called once, at the
# end of the top folder's CMakeLists.txt.
set(CORVANE_GCC12_STRING_SOURCES
    audio/framework/PluginEditor.cpp bench/button_thumbnail_bench.cpp bench/editor_bench.cpp
    bench/motion_menu_bench.cpp bench/resource_lookup_bench.cpp bench/stabilised_clip_bench.cpp
    dvd/files/SupportFiles.cpp dvd/image/udf/UDFBuilderNames.cpp dvd/session/engine/MenuChains.cpp
    dvd/session/engine/OldProjectSteps.cpp dvd/session/streams/StreamFiles.cpp
    encoder/gildane/codec/SettingsTree.cpp outside/aaf/Aaf.cpp outside/dshow/SystemFilters.cpp
    outside/gdi/GdiFonts.cpp outside/win32-ui/Dialogs.cpp outside/win32/Profile.cpp title/entry/TitleCaches.cpp
    tools/launcher/Quiravel.cpp)
function(corvane_gcc12_string_sources)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 13)
    return()
  endif()
  set(listed "")
  foreach(source IN LISTS CORVANE_GCC12_STRING_SOURCES)
    list(APPEND listed ${PROJECT_SOURCE_DIR}/${source})
  endforeach()
  corvane_all_targets(targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      if(path IN_LIST listed)
        set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                     -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict -Wno-array-bounds)
      endif()
    endforeach()
  endforeach()
endfunction()

# The deliverables the README names, by target: the C interface's library, the example programs, the
# recording module, the exporters and codec, the six audio effects, the stabiliser, the title engine, the
# media plug-ins and filters, the host libraries and the application stub, the foundation library,
# pan-and-zoom, the scopes, the launcher, the AAF converter and the GUID module.
set(CORVANE_DELIVERABLES
    Parvane author_dvd vcd_disc render_title Ilbrane Cavrel Korvel Sarnel Gildane Solvane Brevane Tavrin Yarnel
    Clovane Umbrel Scalmor Veskar Quintor Restrel Dunmere Tirrel Valdric Lathen Hesker Mavrel Ulvane Trevane
    Bostrane Kobrane Lunsk Calvrin Opalen Rosvane Wyndal Yolvin Delvar Jovrin Norbane Plessan Sodrel Virdane
    Wendrel Nostrel Gorvel CorvaneMarquelPro Elvast Jastel Morvith Zephrel Pruvel Ebrane Quiravel Hobrin
    AAFCOAPI Ostrane)
# Modules and programs a deliverable loads or starts by name at run time, "deliverable:loaded": the picture
# stretcher Bostrane loads from its folder, the encoder library and its settings dialog the codec loads,
# the engine's MPEG video transcoder plug-in, and the preprocessor the launcher runs for its command files.
set(CORVANE_LOADED_MODULES Bostrane:Ostvane2 Gildane:mpgvout Gildane:mpg_dlg Parvane:CorvaneMPEGVideo Quiravel:cl)
# The C interface's library version; its SONAME carries the first number, which changes when a change
# breaks its callers.
set(CORVANE_PARVANE_VERSION 1.0.0)
set(CORVANE_PARVANE_SOVERSION 1)

# Install rules: `cmake --install <build> --prefix <prefix>` puts the deliverables and what they reach (the
# shared libraries they link, the modules and programs they load) in <prefix>/lib/corvane, the
# deliverable programs in <prefix>/bin (a loaded program, such as the launcher's preprocessor, in
# lib/corvane: no program of a generic name goes on the user's search path), the C interface's header in
# <prefix>/include/corvane, its pkg-config file "parvane.pc" in <prefix>/lib/pkgconfig and its CMake
# package (the imported target Parvane::Parvane) in <prefix>/lib/cmake/Parvane, and the installed style
# set in <prefix>/share/corvane/styles. Each library and program finds the libraries beside it through a
# RUNPATH relative to its own folder ($ORIGIN, and $ORIGIN/../lib/corvane for the programs in bin), and
# the pkg-config and CMake files find the prefix from their own folder, so the prefix can be moved.
# Nothing else is installed: no test program, test module, benchmark or fuzz target, and no tool of the
# build. Called once, at the end of the top folder's CMakeLists.txt.
function(corvane_install_rules)
  foreach(pair IN LISTS CORVANE_LOADED_MODULES)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 loader)
    list(GET pair 1 loaded)
    if(TARGET ${loader} AND TARGET ${loaded})
      add_dependencies(${loader} ${loaded})
    endif()
  endforeach()
  # A tree without the examples (CORVANE_EXAMPLES off) installs the rest.
  set(deliverables "")
  foreach(target IN LISTS CORVANE_DELIVERABLES)
    if(TARGET ${target})
      list(APPEND deliverables ${target})
    endif()
  endforeach()
  set_target_properties(Parvane PROPERTIES VERSION ${CORVANE_PARVANE_VERSION}
                                           SOVERSION ${CORVANE_PARVANE_SOVERSION})
  corvane_reached(reached ${deliverables})
  foreach(target IN LISTS reached)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    if(type STREQUAL "EXECUTABLE" AND target IN_LIST deliverables)
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib/corvane")
      install(TARGETS ${target} RUNTIME DESTINATION bin)
    elseif(type STREQUAL "EXECUTABLE")
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${target} RUNTIME DESTINATION lib/corvane)
    else()
      set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${target} LIBRARY DESTINATION lib/corvane)
    endif()
  endforeach()
  # The C interface for a C caller (its library's link name comes with it, beside the versioned file): the
  # header, the pkg-config file and the CMake package.
  install(FILES ${PROJECT_SOURCE_DIR}/dvd/api/DravelAPI.h DESTINATION include/corvane)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/parvane.pc.in ${PROJECT_BINARY_DIR}/parvane.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/parvane.pc DESTINATION lib/pkgconfig)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/ParvaneConfig.cmake.in ${PROJECT_BINARY_DIR}/ParvaneConfig.cmake @ONLY)
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/ParvaneConfigVersion.cmake
                                   VERSION ${CORVANE_PARVANE_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/ParvaneConfig.cmake ${PROJECT_BINARY_DIR}/ParvaneConfigVersion.cmake
          DESTINATION lib/cmake/Parvane)
  # The installed style set, whose folder callers name in DR_LoadStyleSets.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/dvd/api/styles/ DESTINATION share/corvane/styles)
endfunction()
