# The Windows executable's resources: the manifest (UTF-8 code page, DPI
# awareness), compiled by windres and linked into the exe.
enable_language(RC)
set(LUMARIS_WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
set(LUMARIS_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
set(LUMARIS_MANIFEST ${LUMARIS_WINDOWS_OUT}/lumaris.exe.manifest)
configure_file(packaging/windows/lumaris.exe.manifest ${LUMARIS_MANIFEST} @ONLY)
configure_file(packaging/windows/lumaris.rc.in ${LUMARIS_WINDOWS_OUT}/lumaris.rc @ONLY)
target_sources(lumaris PRIVATE ${LUMARIS_WINDOWS_OUT}/lumaris.rc)
