# The WebAssembly build (emcmake): the same game and platform layer with the
# web backend, packed into a page with its bitmaps; and the unit suite, run
# under node.

# --- bitmaps: drawn by the generator built for this machine, not for the web,
# so they are the very bytes the native build draws.
find_program(LUMARIS_HOST_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(LUMARIS_HOST_GENBITMAPS ${CMAKE_BINARY_DIR}/host/genbitmaps-native)
file(GLOB LUMARIS_GENBITMAPS_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/genbitmaps/*.cpp)
# With the PNG encoder for its icons (uncompressed here: no libpng is assumed)
# and the host layer the encoder writes files through.
list(APPEND LUMARIS_GENBITMAPS_SOURCES ${PROJECT_SOURCE_DIR}/src/Formats/Png.cpp ${PROJECT_SOURCE_DIR}/src/Formats/PngStored.cpp
     ${PROJECT_SOURCE_DIR}/src/Host/Host.cpp ${PROJECT_SOURCE_DIR}/src/Host/HostPosix.cpp)
file(GLOB LUMARIS_GENBITMAPS_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/genbitmaps/*.h)
list(APPEND LUMARIS_GENBITMAPS_HEADERS ${PROJECT_SOURCE_DIR}/src/Subunit7/SpriteSheet.h)
# The host's libpng, where it has one, compresses the page's icons (a tenth of the size).
find_library(LUMARIS_HOST_LIBPNG NAMES png16 png PATHS /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu /usr/lib NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
find_path(LUMARIS_HOST_PNG_INCLUDE png.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
set(LUMARIS_HOST_PNG_OPTIONS)
if(LUMARIS_HOST_LIBPNG AND LUMARIS_HOST_PNG_INCLUDE)
  set(LUMARIS_HOST_PNG_OPTIONS -DLUMARIS_HAVE_LIBPNG=1 ${LUMARIS_HOST_LIBPNG})
endif()
add_custom_command(
  OUTPUT ${LUMARIS_HOST_GENBITMAPS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${LUMARIS_HOST_CXX} -std=c++20 -O2 -ffp-contract=off -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/tools ${LUMARIS_GENBITMAPS_SOURCES}
          ${LUMARIS_HOST_PNG_OPTIONS} -o ${LUMARIS_HOST_GENBITMAPS}
  DEPENDS ${LUMARIS_GENBITMAPS_SOURCES} ${LUMARIS_GENBITMAPS_HEADERS}
  COMMENT "Building genbitmaps for this machine")
add_custom_target(host_genbitmaps DEPENDS ${LUMARIS_HOST_GENBITMAPS})
add_custom_command(
  OUTPUT ${LUMARIS_OUT}/Test1.BMP ${LUMARIS_OUT}/Test2.BMP
  COMMAND ${LUMARIS_HOST_GENBITMAPS} ${LUMARIS_OUT}
  DEPENDS host_genbitmaps ${LUMARIS_HOST_GENBITMAPS}
  COMMENT "Drawing Test1.BMP and Test2.BMP")
add_custom_target(bitmaps ALL DEPENDS ${LUMARIS_OUT}/Test1.BMP ${LUMARIS_OUT}/Test2.BMP)
# The tests know the generator by its target.
add_executable(genbitmaps IMPORTED)
set_target_properties(genbitmaps PROPERTIES IMPORTED_LOCATION ${LUMARIS_HOST_GENBITMAPS})

# --- the web backend: the only code that includes emscripten's headers
file(GLOB LUMARIS_WEB_SOURCES CONFIGURE_DEPENDS src/Backends/Web/*.cpp)
add_library(lumaris_web STATIC ${LUMARIS_WEB_SOURCES})
target_link_libraries(lumaris_web PUBLIC lumaris_platform)

# --- the page: lumaris.js and .wasm beside the hand-written shell. The page
# draws its bitmaps itself with the generator's pictures compiled in, which
# is far less to download than the two files (web/PageBitmaps.cpp).
set(LUMARIS_PAGE_GENERATOR_SOURCES ${LUMARIS_GENBITMAPS_SOURCES})
list(FILTER LUMARIS_PAGE_GENERATOR_SOURCES INCLUDE REGEX "/tools/genbitmaps/")
list(FILTER LUMARIS_PAGE_GENERATOR_SOURCES EXCLUDE REGEX "/(Main|Icon)\\.cpp$")
add_library(lumaris_page OBJECT src/Lumaris.cpp web/PageBitmaps.cpp ${LUMARIS_PAGE_GENERATOR_SOURCES})
target_include_directories(lumaris_page PRIVATE tools)
# As in the generator: the pictures come out byte for byte the same everywhere.
set_source_files_properties(web/PageBitmaps.cpp ${LUMARIS_PAGE_GENERATOR_SOURCES} PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_link_libraries(lumaris_page PUBLIC lumaris_run lumaris_headless lumaris_web)
target_compile_definitions(lumaris_page PRIVATE LUMARIS_HAVE_WEB=1)
add_executable(lumaris $<TARGET_OBJECTS:lumaris_page>)
target_link_libraries(lumaris PRIVATE lumaris_page)
add_dependencies(lumaris bitmaps)
# Asyncify instruments only the functions that can be on the stack at a
# wait (web/asyncify-only.txt, its comments left out).
file(STRINGS web/asyncify-only.txt LUMARIS_ASYNCIFY_ONLY REGEX "^[^#]")
string(REPLACE ";" "\n" LUMARIS_ASYNCIFY_ONLY "${LUMARIS_ASYNCIFY_ONLY}")
set(LUMARIS_ASYNCIFY_ONLY_FILE ${CMAKE_BINARY_DIR}/asyncify-only.txt)
file(WRITE ${LUMARIS_ASYNCIFY_ONLY_FILE} "${LUMARIS_ASYNCIFY_ONLY}\n")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS web/asyncify-only.txt)
set(LUMARIS_PAGE_LINK_OPTIONS
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_ONLY=@${LUMARIS_ASYNCIFY_ONLY_FILE}
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,ccall)
target_link_options(lumaris PRIVATE ${LUMARIS_PAGE_LINK_OPTIONS})
set_target_properties(lumaris PROPERTIES LINK_DEPENDS ${LUMARIS_ASYNCIFY_ONLY_FILE})
# The same page linked with Asyncify's asserts (and emscripten's), for the
# page test: a wait reached through a function left out of the list traps
# there, named, instead of quietly running that function twice.
add_executable(lumaris_checked $<TARGET_OBJECTS:lumaris_page>)
target_link_libraries(lumaris_checked PRIVATE lumaris_page)
target_link_options(lumaris_checked PRIVATE ${LUMARIS_PAGE_LINK_OPTIONS} -sASSERTIONS=1 --profiling-funcs)
set_target_properties(lumaris_checked PROPERTIES OUTPUT_NAME lumaris RUNTIME_OUTPUT_DIRECTORY ${LUMARIS_OUT}/checked
                      LINK_DEPENDS ${LUMARIS_ASYNCIFY_ONLY_FILE})
foreach(page index.html lumaris-page.js lumaris-controls.js manifest.webmanifest)
  configure_file(web/${page} ${LUMARIS_OUT}/${page} COPYONLY)
endforeach()
# The worker's cache is named by the version, so a new version replaces it.
configure_file(web/sw.js.in ${LUMARIS_OUT}/sw.js @ONLY)
# The installed page's icons: the ship, drawn by the generator.
foreach(size 192 512)
  add_custom_command(
    OUTPUT ${LUMARIS_OUT}/icon-${size}.png
    COMMAND ${LUMARIS_HOST_GENBITMAPS} --icon ${size} ${LUMARIS_OUT}/icon-${size}.png
    DEPENDS host_genbitmaps ${LUMARIS_HOST_GENBITMAPS}
    COMMENT "Drawing the page's ${size} x ${size} icon")
  list(APPEND LUMARIS_WEB_ICONS ${LUMARIS_OUT}/icon-${size}.png)
endforeach()
add_custom_target(web_icons ALL DEPENDS ${LUMARIS_WEB_ICONS})

# --- the unit suite, with GoogleTest built from source for the web
if(LUMARIS_TESTS)
  set(LUMARIS_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH "GoogleTest sources to build")
  enable_testing()
  add_subdirectory(tests)
endif()
