include(GoogleTest OPTIONAL)

set(QUILLEX_TARGET_KEYWORDS SOURCES PUBLIC_LIBS PRIVATE_LIBS INCLUDE PRIVATE_INCLUDE)

# Gives a library of ours its sources, warnings, include folders and links, from the arguments of
# quillex_library and quillex_static_part.
function(quillex_target_setup name)
  cmake_parse_arguments(Q "" "" "${QUILLEX_TARGET_KEYWORDS}" ${ARGN})
  target_sources(${name} PRIVATE ${Q_SOURCES})
  quillex_warnings(${name})
  if(Q_INCLUDE)
    target_include_directories(${name} PUBLIC ${Q_INCLUDE})
  endif()
  if(Q_PRIVATE_INCLUDE)
    target_include_directories(${name} PRIVATE ${Q_PRIVATE_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${Q_PUBLIC_LIBS} PRIVATE ${Q_PRIVATE_LIBS})
endfunction()

# quillex_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE ...] [PRIVATE_INCLUDE ...])
# A shared library of ours with hidden visibility and strict warnings.
function(quillex_library name)
  add_library(${name} SHARED)
  quillex_target_setup(${name} ${ARGN})
  # A library's calls of its own exported functions (its vtables are most of them) are bound when
  # it is linked, not looked up by name at every start. Inline functions are hidden already, so
  # each exported function has one definition and its address stays one; type information is
  # data and stays shared, as dynamic_cast across libraries needs.
  target_link_options(${name} PRIVATE "LINKER:-Bsymbolic-functions")
endfunction()

# quillex_static_part(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE ...] [PRIVATE_INCLUDE ...])
# A static part of one of our shared libraries (a platform layer, a shared tool set): the same
# hidden visibility and warnings, and position-independent code, so that it can be linked into one.
function(quillex_static_part name)
  add_library(${name} STATIC)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  quillex_target_setup(${name} ${ARGN})
endfunction()

# quillex_test(<name> LABEL <label> SOURCES ... [LIBS ...] [INCLUDE ...] [DEFINES ...]
#              [ENVIRONMENT VAR=value])
# One GoogleTest program, linked with the shared test support and registered with CTest one test
# case at a time under the module's label, so that ctest runs the cases in parallel. The cases are
# listed when ctest runs, not at build time, so building never runs the sanitized programs. Without
# tests (QUILLEX_TESTS=OFF) nothing is made, so callers pass everything through these arguments.
function(quillex_test name)
  if(NOT QUILLEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(Q "" "LABEL;ENVIRONMENT" "SOURCES;LIBS;INCLUDE;DEFINES" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  quillex_warnings(${name})
  # Tests make the text engine's objects by registered name only.
  quillex_link_registered(${name})
  target_link_libraries(${name} PRIVATE ${Q_LIBS} quillex_testsupport GTest::gtest_main GTest::gmock)
  if(Q_INCLUDE)
    target_include_directories(${name} PRIVATE ${Q_INCLUDE})
  endif()
  if(Q_DEFINES)
    target_compile_definitions(${name} PRIVATE ${Q_DEFINES})
  endif()
  set(properties LABELS "${Q_LABEL}" TIMEOUT 600)
  if(Q_ENVIRONMENT)
    # One variable: a list would be taken apart with the properties.
    list(APPEND properties ENVIRONMENT "${Q_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES ${properties})
endfunction()

# quillex_fuzzer(<name> SOURCES ... LIBS ... [LABEL <label>])
# A libFuzzer target when QUILLEX_FUZZ is on. With tests on, the same source is also linked with a
# small driver that replays the files in fuzz/fixtures/<name without fuzz_>/, one CTest entry
# under the label, so every input that once failed keeps being checked under the sanitizers.
function(quillex_fuzzer name)
  cmake_parse_arguments(Q "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(QUILLEX_FUZZ)
    add_executable(${name} ${Q_SOURCES})
    quillex_link_registered(${name})
    target_link_libraries(${name} PRIVATE ${Q_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endif()
  string(REGEX REPLACE "^fuzz_" "" fixture "${name}")
  set(fixtures "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/${fixture}")
  if(QUILLEX_TESTS AND NOT QUILLEX_FUZZ AND Q_LABEL AND IS_DIRECTORY "${fixtures}")
    add_executable(${name}_replay ${Q_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/replay.cpp)
    quillex_warnings(${name}_replay)
    quillex_link_registered(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${Q_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay "${fixtures}")
    set_tests_properties(${name}_replay PROPERTIES LABELS "${Q_LABEL}" TIMEOUT 600)
  endif()
endfunction()
