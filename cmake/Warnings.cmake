# Strict warnings for our own targets only; third-party headers come in as SYSTEM.
# GCC 12 reports false -Wrestrict/-Wstringop-* warnings inside libstdc++'s string code at -O3
# (GCC bug 105329), so those stay warnings there rather than errors.
function(quillex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=stringop-overflow
                                             -Wno-error=stringop-overread -Wno-error=array-bounds)
  endif()
endfunction()
