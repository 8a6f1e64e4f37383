# Third-party libraries, all from Debian packages (see tools/packages.txt).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
# Lua built as C++, so Lua errors unwind C++ frames.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3-c++)
find_package(ZLIB REQUIRED)
find_package(OpenGL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)

add_library(drav_deps INTERFACE)
target_link_libraries(drav_deps INTERFACE
    PkgConfig::SDL2 PkgConfig::SDL2_IMAGE PkgConfig::SDL2_MIXER
    PkgConfig::GLEW PkgConfig::LUA ZLIB::ZLIB OpenGL::GL nlohmann_json::nlohmann_json
    Threads::Threads)
target_include_directories(drav_deps INTERFACE ${UTFCPP_INCLUDE_DIR})
# Only the content tools draw TrueType text; the game itself does not load the
# library (nor the font and shaping libraries behind it) at start-up.
add_library(drav_ttf INTERFACE)
target_link_libraries(drav_ttf INTERFACE PkgConfig::SDL2_TTF)
