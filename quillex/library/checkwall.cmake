cmake_minimum_required(VERSION 3.25)
# cmake -DFOLDER=<quillex/general> -P checkwall.cmake
#   Fails when a source of the framework includes a header of a module folder beside it: the
#   framework names no format, the composition root does.
# cmake -DMODULES=<quillex> -P checkwall.cmake
#   Fails when a format module includes a header of a sibling other than the shared ones, so
#   that formats stand on the Word-family, OOXML and drawing machinery, never on each other.
#   Tests may cross, and the composition root (library) and public headers (include) name all.

# The module folders whose headers the sources under root include, as "source: line" pairs in
# found and as folder names in folders.
function(quillex_sibling_includes root parent exclude_tests found_var folders_var)
  file(GLOB_RECURSE sources "${root}/*.h" "${root}/*.cpp")
  file(GLOB modules LIST_DIRECTORIES true RELATIVE "${parent}" "${parent}/*")
  get_filename_component(self "${root}" NAME)
  set(found "")
  set(folders "")
  foreach(source IN LISTS sources)
    if(exclude_tests AND source MATCHES "/tests/")
      continue()
    endif()
    # Both spellings: "rtf/x.h" and <rtf/x.h> reach the same folder through the include path.
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "[\"<]([a-z]+)/" _ "${line}")
      set(folder "${CMAKE_MATCH_1}")
      if(NOT folder STREQUAL "general" AND NOT folder STREQUAL self AND folder IN_LIST modules
         AND IS_DIRECTORY "${parent}/${folder}")
        list(APPEND found "${source}: ${line}")
        list(APPEND folders "${folder}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${found_var} "${found}" PARENT_SCOPE)
  set(${folders_var} "${folders}" PARENT_SCOPE)
endfunction()

if(DEFINED FOLDER)
  get_filename_component(parent "${FOLDER}" DIRECTORY)
  quillex_sibling_includes("${FOLDER}" "${parent}" OFF found folders)
  if(found)
    list(JOIN found "\n" message)
    message(FATAL_ERROR "The framework includes module headers:\n${message}")
  endif()
  message(STATUS "The framework includes no module header (${FOLDER})")
  return()
endif()

if(NOT DEFINED MODULES)
  message(FATAL_ERROR "Give -DFOLDER=<framework folder> or -DMODULES=<module root>")
endif()
# Every module may stand on these.
set(shared word oxml drawingml officeart metadata)
# The one format built on another: the libxml HTML writer reuses the HTML module.
set(allowed "htmlonlibxml>htmlfilter")
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${MODULES}" "${MODULES}/*")
set(errors "")
foreach(module IN LISTS entries)
  if(NOT IS_DIRECTORY "${MODULES}/${module}" OR NOT EXISTS "${MODULES}/${module}/CMakeLists.txt"
     OR module STREQUAL "general" OR module STREQUAL "library" OR module STREQUAL "include")
    continue()
  endif()
  quillex_sibling_includes("${MODULES}/${module}" "${MODULES}" ON found folders)
  foreach(folder IN LISTS folders)
    if(folder IN_LIST shared OR "${module}>${folder}" IN_LIST allowed)
      continue()
    endif()
    foreach(entry IN LISTS found)
      if(entry MATCHES "[\"<]${folder}/")
        list(APPEND errors "${entry}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(errors)
  list(JOIN errors "\n" message)
  message(FATAL_ERROR "A format module includes a sibling's header:\n${message}")
endif()
message(STATUS "Format modules include only the shared modules' headers (${MODULES})")
