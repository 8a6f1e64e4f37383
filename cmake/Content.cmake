# Builds the three data packs in ${CMAKE_BINARY_DIR}/data from content/ plus
# whatever the generators write (art, fonts, sounds) into ${DRAV_GEN_DIR}.
# A generator is a tool drav_<name> called as: drav_<name> <gen dir> <content dir>.
# It writes files under <gen dir> at their pack paths; a generated file overrides a
# hand-written file of the same path. Generators run in the order listed.
# levelc compiles the level texts content/Levels/*.txt into Levels/*.al3 (the texts
# themselves stay out of the packs).
set(DRAV_CONTENT_GENERATORS artgen fontgen sfxgen levelc arenagen)
set(DRAV_GEN_DIR ${CMAKE_BINARY_DIR}/gen)
set(DRAV_DATA_DIR ${CMAKE_BINARY_DIR}/data)

file(GLOB_RECURSE DRAV_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
# The list of content files, rewritten only when it changes, so that removing or
# renaming a file rebuilds the packs too.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/content-files.txt CONTENT "${DRAV_CONTENT_FILES}")
set(drav_gen_commands "")
set(drav_gen_targets "")
foreach(g ${DRAV_CONTENT_GENERATORS})
    list(APPEND drav_gen_commands COMMAND $<TARGET_FILE:drav_${g}> ${DRAV_GEN_DIR} ${CMAKE_SOURCE_DIR}/content)
    list(APPEND drav_gen_targets drav_${g})
endforeach()

set(DRAV_PACKS ${DRAV_DATA_DIR}/Dravimoor.dat ${DRAV_DATA_DIR}/DravimoorSFX.dat ${DRAV_DATA_DIR}/DravimoorGFX.dat)
add_custom_command(
    OUTPUT ${DRAV_PACKS}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${DRAV_GEN_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DRAV_GEN_DIR} ${DRAV_DATA_DIR} ${CMAKE_BINARY_DIR}/Saved
    ${drav_gen_commands}
    COMMAND $<TARGET_FILE:drav_pack> ${DRAV_DATA_DIR} ${CMAKE_SOURCE_DIR}/content ${DRAV_GEN_DIR}
    DEPENDS ${DRAV_CONTENT_FILES} ${CMAKE_BINARY_DIR}/content-files.txt drav_pack ${drav_gen_targets}
    COMMENT "Building the data packs"
    VERBATIM)
add_custom_target(packs ALL DEPENDS ${DRAV_PACKS})

# The content check loads every table from the built packs; a fault in the content
# fails the build. The stamp is rewritten only when the check passes.
set(DRAV_CONTENT_STAMP ${CMAKE_BINARY_DIR}/contentcheck.stamp)
add_custom_command(
    OUTPUT ${DRAV_CONTENT_STAMP}
    COMMAND $<TARGET_FILE:drav_contentcheck> ${DRAV_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${DRAV_CONTENT_STAMP}
    DEPENDS ${DRAV_PACKS} drav_contentcheck
    COMMENT "Checking the content of the data packs"
    VERBATIM)
add_custom_target(contentcheck ALL DEPENDS ${DRAV_CONTENT_STAMP})
