# Strict warnings for our own targets only; third-party headers come in as SYSTEM.
# GCC 12 reports false -Wrestrict and -Wstringop-overflow warnings inside libstdc++'s string and
# container code when it optimises (GCC bug 105329 and its kin): hundreds of lines for code that is
# right, so those warnings are off for the compilers that have the bug. The -Wstringop-overread and
# -Warray-bounds ones it sometimes gives there too stay warnings rather than errors, so that a real
# one is still seen.
function(quillex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=stringop-overflow -Wno-error=stringop-overread
                                             -Wno-error=array-bounds)
    if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
      target_compile_options(${target} PRIVATE -Wno-restrict -Wno-stringop-overflow)
    endif()
  endif()
endfunction()
