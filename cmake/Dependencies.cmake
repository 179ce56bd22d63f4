# Every dependency comes from Debian's packages (deps/packages.txt).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# System libraries behind the platform stand-ins: only platform/ sees them.
pkg_check_modules(PLATFORM_SYS REQUIRED IMPORTED_TARGET
  sdl2 epoxy libturbojpeg freetype2 fontconfig cairo)
find_library(CUPS_LIBRARY cups REQUIRED)
add_library(engine_platform_libs INTERFACE)
target_link_libraries(engine_platform_libs INTERFACE
  PkgConfig::PLATFORM_SYS ${CUPS_LIBRARY} Threads::Threads ${CMAKE_DL_LIBS})

# Libraries the engine calls directly: Lua, Vorbis, XviD.
pkg_check_modules(ENGINE_DEPS REQUIRED IMPORTED_TARGET lua5.1 vorbisfile vorbis ogg)
find_library(XVIDCORE_LIBRARY xvidcore REQUIRED)
find_path(XVID_INCLUDE_DIR xvid.h REQUIRED)
add_library(engine_dependency_libs INTERFACE)
target_link_libraries(engine_dependency_libs INTERFACE PkgConfig::ENGINE_DEPS ${XVIDCORE_LIBRARY})
target_include_directories(engine_dependency_libs INTERFACE ${XVID_INCLUDE_DIR})

# The Vorbis encoder makes Ogg fixtures (tests, sample data); the engine only decodes.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
