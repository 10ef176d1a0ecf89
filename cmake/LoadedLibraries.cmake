# quillex_load_at_first_use(<target> <module> <define>)
# For a layer that loads a system library when it is first needed (Korv::CSharedLibrary) instead
# of linking it, so that start-up does not pay for the library and all it pulls in. <module> is a
# pkg_check_modules prefix whose first library is the one loaded; the target gets its headers and
# <define> as the file name to load, the library's soname, and no link to it.
function(quillex_load_at_first_use target module define)
  list(GET ${module}_LINK_LIBRARIES 0 library)
  find_program(QUILLEX_OBJDUMP NAMES objdump REQUIRED)
  execute_process(COMMAND ${QUILLEX_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
  if(NOT status EQUAL 0 OR NOT found)
    message(FATAL_ERROR "no soname found in ${library}")
  endif()
  target_include_directories(${target} PRIVATE ${${module}_INCLUDE_DIRS})
  target_compile_options(${target} PRIVATE ${${module}_CFLAGS_OTHER})
  target_compile_definitions(${target} PRIVATE ${define}="${CMAKE_MATCH_1}")
endfunction()

# quillex_link_registered(<target>)
# For a program that reaches a library of ours only through the class registry (libtext and
# libquillex register their classes when loaded, and the program names none of their symbols).
# Debian's gcc links with --as-needed unless -fsanitize is given, which would drop such a library
# from the program's NEEDED list in a build without the sanitizers, so that nothing registers its
# classes. Every library the program links is kept, in every configuration.
function(quillex_link_registered target)
  target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
endfunction()
