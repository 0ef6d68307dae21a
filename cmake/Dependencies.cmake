# Every library the runner calls comes from Debian's packages (./check installs them).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(GTest REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(JSONC REQUIRED IMPORTED_TARGET json-c)
pkg_check_modules(PCRE REQUIRED IMPORTED_TARGET libpcre)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec ogg)
find_package(box2d REQUIRED)

add_library(runner_deps INTERFACE)
target_link_libraries(runner_deps INTERFACE
  Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG GIF::GIF Freetype::Freetype CURL::libcurl
  OpenGL::OpenGL OpenGL::EGL PkgConfig::SDL2 PkgConfig::JSONC PkgConfig::PCRE PkgConfig::LIBZIP
  PkgConfig::TREMOR box2d::box2d ${CMAKE_DL_LIBS})
