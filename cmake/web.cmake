# The browser build (emscripten): the same core, app and renderer as the
# desktop game, linked against SDL2, Bullet and SQLite built from Debian's
# source packages (scripts/web-deps.sh) into VELOROAD_WEB_DEPS, and the page
# in web/. Output: the site in <build>/site/, ready to serve.
set(VELOROAD_WEB_DEPS "" CACHE PATH "prefix of the emscripten builds of SDL2, Bullet and SQLite")
if(NOT EXISTS "${VELOROAD_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "VELOROAD_WEB_DEPS (${VELOROAD_WEB_DEPS}) holds no libSDL2.a: build with scripts/web.sh")
endif()

set(WEB_DEPS_INCLUDE "${VELOROAD_WEB_DEPS}/include" "${VELOROAD_WEB_DEPS}/include/bullet" "${VELOROAD_WEB_DEPS}/include/stb")
set(WEB_DEPS_LIBS
  "${VELOROAD_WEB_DEPS}/lib/libBulletDynamics.a" "${VELOROAD_WEB_DEPS}/lib/libBulletCollision.a"
  "${VELOROAD_WEB_DEPS}/lib/libLinearMath.a" "${VELOROAD_WEB_DEPS}/lib/libsqlite3.a" "${VELOROAD_WEB_DEPS}/lib/libSDL2.a")

# Exceptions carry the runtime's guard around every call into a behaviour
# (Debian's emscripten ships its libraries for JavaScript-based exceptions).
set(WEB_FLAGS -fexceptions)
add_compile_options(${WEB_FLAGS} -O3)

file(GLOB_RECURSE WEB_CORE_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp src/game/*.cpp src/content/*.cpp)
file(GLOB WEB_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp src/render/*.cpp src/web/*.cpp)
add_executable(veloroad ${WEB_CORE_SOURCES} ${WEB_APP_SOURCES})
target_include_directories(veloroad PRIVATE src)
target_include_directories(veloroad SYSTEM PRIVATE ${WEB_DEPS_INCLUDE})
# clang 14 takes C++20 coroutines from <experimental/coroutine> but warns that it will stop.
target_compile_options(veloroad PRIVATE ${VELOROAD_WARNINGS} -Wno-deprecated-experimental-coroutine
  -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments)  # EM_ASM blocks
# The game's course data is preloaded at /game/data, where the source tree would be.
target_compile_definitions(veloroad PRIVATE VELOROAD_SOURCE_DIR="/game" VELOROAD_HAS_WINDOW=1)
set(WEB_FONTS DejaVuSans DejaVuSans-Bold DejaVuSans-Oblique DejaVuSans-BoldOblique DejaVuSansMono
    DejaVuSansMono-Bold DejaVuSerif DejaVuSerif-Bold)
set(WEB_PRELOAD "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/game/data")
foreach(f ${WEB_FONTS})
  list(APPEND WEB_PRELOAD "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/${f}.ttf@/usr/share/fonts/truetype/dejavu/${f}.ttf")
endforeach()
set_target_properties(veloroad PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/site" SUFFIX ".js")
target_link_libraries(veloroad PRIVATE ${WEB_DEPS_LIBS})
target_link_options(veloroad PRIVATE ${WEB_FLAGS} -O3
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,IDBFS,addRunDependency,removeRunDependency -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/web/sdl_compat.js"
  -lidbfs.js ${WEB_PRELOAD})
set_property(TARGET veloroad APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/data/roads.json" "${CMAKE_SOURCE_DIR}/src/web/sdl_compat.js")

# The page, its script, the service worker and the manifest; the service
# worker's cache name carries a hash of the build so a new build replaces it.
file(GLOB WEB_PAGE CONFIGURE_DEPENDS web/*)
add_custom_command(TARGET veloroad POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/web -DSITE=${CMAKE_BINARY_DIR}/site
          -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  VERBATIM)
