# Shared helpers: every folder is one static library with the same warnings and options.

set(PLANET_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
# GCC 12 at -O3 (the bench preset) reports false overlaps and over-reads inside std::string's own copy for
# plain concatenations ("." + name + ".tmp"); those two warnings are off there, where they say nothing.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13
   AND CMAKE_BUILD_TYPE STREQUAL "Release" AND CMAKE_CXX_FLAGS_RELEASE MATCHES "-O3")
  list(APPEND PLANET_WARNINGS -Wno-restrict -Wno-stringop-overread)
endif()

function(planet_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PLANET_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# ccache caches files built with a precompiled header only when told to ignore the header's macro and
# time stamps; the targets that use one get a launcher that says so.
function(planet_use_pch_launcher name)
  if(CCACHE_PROGRAM)
    set_property(TARGET ${name} PROPERTY CXX_COMPILER_LAUNCHER
                 ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  endif()
endfunction()

# A GoogleTest executable whose cases are registered one by one with ctest. With PLANET_TEST_PCH it reuses
# the shared precompiled header of GoogleTest and the standard library (tests/support/test_pch.h).
function(planet_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLANET_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(PLANET_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM planet_test_pch)
    planet_use_pch_launcher(${name})
  endif()
  # Each test is labelled with its suite, so a preset or CI step can run some suites alone.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PLANET_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS ${name})
endfunction()

function(planet_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${PLANET_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
