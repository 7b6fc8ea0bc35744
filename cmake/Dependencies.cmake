# Third-party packages, all from Debian. Each is wrapped by exactly one engine module; game
# code never links or includes them directly.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)

if(LEAFYARD_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()
if(LEAFYARD_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
find_package(SDL2 CONFIG REQUIRED)                 # SDL2::SDL2
find_package(Bullet REQUIRED)                      # module mode: BULLET_INCLUDE_DIRS, BULLET_LIBRARIES
find_package(OpenAL REQUIRED)                      # OpenAL::OpenAL
find_package(CURL REQUIRED)                        # CURL::libcurl
find_package(Freetype REQUIRED)                    # Freetype::Freetype
find_package(Fontconfig REQUIRED)                  # Fontconfig::Fontconfig
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
