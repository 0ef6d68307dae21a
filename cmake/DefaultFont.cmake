# The built-in default font is rendered at build time from a monospaced face that Debian ships
# (fonts-dejavu-core) into a source file of the fonts' floor library.
set(DEFAULT_FONT_FACE "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf")
set(DEFAULT_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/DefaultFontData.cpp)
add_executable(default_font_gen ${CMAKE_SOURCE_DIR}/Files/Font/DefaultFontGen_main.cpp)
target_link_libraries(default_font_gen PRIVATE Freetype::Freetype PNG::PNG)
add_custom_command(OUTPUT ${DEFAULT_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND default_font_gen ${DEFAULT_FONT_FACE} ${DEFAULT_FONT_SOURCE}
  DEPENDS default_font_gen
  COMMENT "Rendering the built-in default font")
runner_floor_target(Font font_library)
target_sources(${font_library} PRIVATE ${DEFAULT_FONT_SOURCE})
