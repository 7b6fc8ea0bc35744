# Shared compile settings and the helpers every module's CMakeLists uses.

set(LEAFYARD_ASSET_DIR "${PROJECT_SOURCE_DIR}/assets" CACHE PATH "Folder the game loads its assets from by default")

function(leafyard_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wshadow=local)
  else()
    target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local)
  endif()
  if(LEAFYARD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(LEAFYARD_FUZZ)
    # Coverage for libFuzzer in every library; the fuzz programs add the fuzzer's own main.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(LEAFYARD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# leafyard_module(NAME <name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per engine module or game subsystem; headers are included by their path
# from the repository root ("engine/core/GameObject.h").
function(leafyard_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_include_directories(${M_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${M_NAME} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  leafyard_defaults(${M_NAME})
endfunction()

# leafyard_test(NAME <name> SOURCES ... DEPS ...): a GoogleTest program registered with ctest.
function(leafyard_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} leafyard_testing GTest::gtest GTest::gmock GTest::gtest_main)
  leafyard_defaults(${T_NAME})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GoogleTest's own trap for a misspelt SetUp, a private virtual Setup(), makes clang warn
    # about every fixture helper named Setup.
    target_compile_options(${T_NAME} PRIVATE -Wno-overloaded-virtual)
  endif()
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;LEAFYARD_ASSETS=${LEAFYARD_ASSET_DIR}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# leafyard_bench(NAME <name> SOURCES ... DEPS ...): a Google Benchmark program in build/bin.
function(leafyard_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark)
  leafyard_defaults(${B_NAME})
endfunction()
