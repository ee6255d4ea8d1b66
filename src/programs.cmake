# The programs vorl and vorl-sw, built into the ready-to-run installation directory of
# the build tree (VORL_STAGE_DIR): stage/vorl, stage/tcl/*.tcl (the minimal
# script set from share/tcl) and stage/plugins/.
#
# vorl takes the whole core archive and exports its symbols: plug-ins
# resolve their calls into the host against it, including functions that
# nothing in the program itself calls.
add_executable(vorl ${CMAKE_CURRENT_LIST_DIR}/vorl_main.cpp)
target_link_libraries(vorl PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vorl_core>")
set_target_properties(vorl PROPERTIES
  ENABLE_EXPORTS ON
  RUNTIME_OUTPUT_DIRECTORY ${VORL_STAGE_DIR})

# vorl-sw: the same program drawn by Mesa's software rasteriser, with GLU
# linked in statically (listed before the shared GLU the core names, so
# every GLU call resolves to the archive).
find_library(GLU_STATIC_LIBRARY NAMES libGLU.a REQUIRED)
add_executable(vorl-sw ${CMAKE_CURRENT_LIST_DIR}/vorl_sw_main.cpp)
target_link_libraries(vorl-sw PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vorl_core>"
  ${GLU_STATIC_LIBRARY})
set_target_properties(vorl-sw PROPERTIES
  ENABLE_EXPORTS ON
  RUNTIME_OUTPUT_DIRECTORY ${VORL_STAGE_DIR})
add_dependencies(vorl-sw vorl_scripts)

file(GLOB vorl_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/share/tcl/*.tcl)
set(vorl_staged_scripts)
foreach(script ${vorl_scripts})
  get_filename_component(name ${script} NAME)
  set(staged ${VORL_STAGE_DIR}/tcl/${name})
  add_custom_command(OUTPUT ${staged}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${script} ${staged}
    DEPENDS ${script}
    VERBATIM)
  list(APPEND vorl_staged_scripts ${staged})
endforeach()
add_custom_target(vorl_scripts ALL DEPENDS ${vorl_staged_scripts})
add_dependencies(vorl vorl_scripts)
file(MAKE_DIRECTORY ${VORL_STAGE_DIR}/plugins)
