# The fuzz targets replayed in the test build, without libFuzzer and without a build
# of their own: one program, drav_fuzz_inputs, holds every fuzz/<name>.cpp (each
# one's entry point renamed) and runs a target over its seeds in fuzz/corpus/<name>/,
# cut short and changed byte by byte (see support/FuzzInputs.cpp). Each target is a
# CTest entry fuzz_inputs_<name>, labelled "fuzz". fuzz.sh does the real fuzzing.
file(GLOB DRAV_FUZZ_INPUT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
set(DRAV_FUZZ_INPUT_LIST "")
set(DRAV_FUZZ_INPUT_NAMES "")
foreach(src ${DRAV_FUZZ_INPUT_SOURCES})
    get_filename_component(name ${src} NAME_WE)
    set_source_files_properties(${src} PROPERTIES COMPILE_DEFINITIONS "LLVMFuzzerTestOneInput=dravFuzz_${name}")
    string(APPEND DRAV_FUZZ_INPUT_LIST "DRAV_FUZZ_TARGET(${name})\n")
    list(APPEND DRAV_FUZZ_INPUT_NAMES ${name})
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/fuzz_inputs/FuzzTargets.inc CONTENT "${DRAV_FUZZ_INPUT_LIST}")

add_executable(drav_fuzz_inputs ${CMAKE_SOURCE_DIR}/fuzz/support/FuzzInputs.cpp ${DRAV_FUZZ_INPUT_SOURCES})
target_include_directories(drav_fuzz_inputs PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz_inputs)
target_compile_definitions(drav_fuzz_inputs PRIVATE DRAV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(drav_fuzz_inputs PRIVATE drav_engine)
if(DRAV_SANITIZE)
    # Sanitizer reports go to the replay's own report file (a plain build has no
    # sanitizer runtime to ask for that).
    target_compile_definitions(drav_fuzz_inputs PRIVATE DRAV_FUZZ_INPUTS_SANITIZED=1)
endif()
foreach(name ${DRAV_FUZZ_INPUT_NAMES})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
        add_test(NAME fuzz_inputs_${name} COMMAND drav_fuzz_inputs ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
        set_tests_properties(fuzz_inputs_${name} PROPERTIES LABELS fuzz TIMEOUT 600
            ENVIRONMENT "SDL_AUDIODRIVER=dummy;${DRAV_LSAN_OPTIONS}")
    endif()
endforeach()
