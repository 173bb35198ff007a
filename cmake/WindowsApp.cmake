# The Windows executable's resources: the manifest (UTF-8 code page, DPI
# awareness), the icon drawn by the bitmap generator and the version
# information, compiled by windres and linked into the exe.
enable_language(RC)
set(LUMARIS_WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
set(LUMARIS_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
string(REPLACE "." "," LUMARIS_VERSION_COMMAS ${LUMARIS_VERSION_QUAD})
set(LUMARIS_MANIFEST ${LUMARIS_WINDOWS_OUT}/lumaris.exe.manifest)
set(LUMARIS_ICO ${LUMARIS_WINDOWS_OUT}/lumaris.ico)
configure_file(packaging/windows/lumaris.exe.manifest ${LUMARIS_MANIFEST} @ONLY)
configure_file(packaging/windows/lumaris.rc.in ${LUMARIS_WINDOWS_OUT}/lumaris.rc @ONLY)
add_custom_command(
  OUTPUT ${LUMARIS_ICO}
  COMMAND genbitmaps --ico ${LUMARIS_ICO}
  DEPENDS genbitmaps
  COMMENT "Drawing lumaris.ico")
add_custom_target(windows_icon DEPENDS ${LUMARIS_ICO})
add_dependencies(lumaris windows_icon)
# windres reads the icon while compiling the resources.
set_source_files_properties(${LUMARIS_WINDOWS_OUT}/lumaris.rc PROPERTIES OBJECT_DEPENDS ${LUMARIS_ICO})
target_sources(lumaris PRIVATE ${LUMARIS_WINDOWS_OUT}/lumaris.rc)
# A program for the desktop: Explorer opens no console beside it. Started
# from a console it writes there (Host's UseStartingConsole).
target_link_options(lumaris PRIVATE -mwindows)
