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
# Xlib (a dependency of SDL's own package): the window layer asks the X server whether a window
# manager runs.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(JSONC REQUIRED IMPORTED_TARGET json-c)
pkg_check_modules(PCRE REQUIRED IMPORTED_TARGET libpcre)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TREMOR REQUIRED IMPORTED_TARGET vorbisidec ogg)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
find_package(box2d REQUIRED)

# The platform (window, input, GL and its contexts, dynamic loading, HTTP). Only the host layer compiles
# against it and links it, privately: everything else reaches the platform through host/.
add_library(runner_platform INTERFACE)
target_link_libraries(runner_platform INTERFACE
  Threads::Threads OpenGL::OpenGL OpenGL::EGL PkgConfig::SDL2 PkgConfig::X11 CURL::libcurl ${CMAKE_DL_LIBS})

# The libraries the runner's areas call themselves.
add_library(runner_deps INTERFACE)
target_link_libraries(runner_deps INTERFACE
  Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG GIF::GIF Freetype::Freetype
  PkgConfig::JSONC PkgConfig::PCRE PkgConfig::LIBZIP PkgConfig::TREMOR PkgConfig::MPG123 box2d::box2d)
