include(GoogleTest OPTIONAL)

# quillex_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE ...])
# A shared library of ours with hidden visibility and strict warnings.
function(quillex_library name)
  cmake_parse_arguments(Q "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE" ${ARGN})
  add_library(${name} SHARED ${Q_SOURCES})
  quillex_warnings(${name})
  if(Q_INCLUDE)
    target_include_directories(${name} PUBLIC ${Q_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${Q_PUBLIC_LIBS} PRIVATE ${Q_PRIVATE_LIBS})
endfunction()

# quillex_test(<name> LABEL <label> SOURCES ... [LIBS ...])
# One GoogleTest program, registered with CTest under the module's label.
function(quillex_test name)
  if(NOT QUILLEX_TESTS)
    return()
  endif()
  cmake_parse_arguments(Q "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  quillex_warnings(${name})
  target_link_libraries(${name} PRIVATE ${Q_LIBS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUILLEX_REFERENCE_DATA="${QUILLEX_REFERENCE_DATA}"
    QUILLEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${Q_LABEL}" TIMEOUT 600)
endfunction()

# quillex_fuzzer(<name> SOURCES ... LIBS ...)
function(quillex_fuzzer name)
  cmake_parse_arguments(Q "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${Q_SOURCES})
  target_link_libraries(${name} PRIVATE ${Q_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
