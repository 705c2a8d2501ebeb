# The Android build of the game: the same sources as the desktop build into
# libmain.so, the library SDL's activity loads. Included by CMakeLists.txt
# when the NDK's toolchain file is in use (Gradle, android/app/build.gradle).
# The phone has none of the Debian packages, so every library is built here
# from its source release, unpacked side by side in RARAVEDU_ANDROID_DEPS
# (android/README.md lists them and their versions).

set(RARAVEDU_ANDROID_DEPS "" CACHE PATH "Folder with the libraries' source releases")
set(deps ${RARAVEDU_ANDROID_DEPS})
# Each library: its folder and a file that proves the right release is there.
set(wanted
  "SDL2:CMakeLists.txt" "bullet3:src/btBulletDynamicsCommon.h"
  "recastnavigation:Detour/Include/DetourNavMesh.h" "sqlite:sqlite3.c"
  "spdlog:include/spdlog/spdlog.h" "glm:glm/glm.hpp" "json:single_include/nlohmann/json.hpp"
  "stb:stb_truetype.h" "imgui:backends/imgui_impl_opengl3.cpp")
set(missing "")
foreach(entry ${wanted})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 folder)
  list(GET parts 1 proof)
  if(NOT EXISTS "${deps}/${folder}/${proof}")
    string(APPEND missing "\n  ${deps}/${folder}/${proof}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "The Android build needs the libraries' sources in RARAVEDU_ANDROID_DEPS "
    "(now '${deps}'); missing:${missing}\nSee android/README.md.")
endif()

# SDL builds its own shared library; the activity loads it before ours.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${deps}/SDL2 SDL2 EXCLUDE_FROM_ALL)

file(GLOB_RECURSE bullet_sources
  ${deps}/bullet3/src/LinearMath/*.cpp
  ${deps}/bullet3/src/BulletCollision/*.cpp
  ${deps}/bullet3/src/BulletDynamics/*.cpp)
add_library(bullet STATIC ${bullet_sources})
target_include_directories(bullet SYSTEM PUBLIC ${deps}/bullet3/src)

set(recast_parts Recast Detour DetourCrowd DetourTileCache)
set(recast_sources "")
foreach(part ${recast_parts})
  file(GLOB sources ${deps}/recastnavigation/${part}/Source/*.cpp)
  list(APPEND recast_sources ${sources})
endforeach()
add_library(recast STATIC ${recast_sources})
foreach(part ${recast_parts})
  target_include_directories(recast SYSTEM PUBLIC ${deps}/recastnavigation/${part}/Include)
endforeach()

add_library(sqlite STATIC ${deps}/sqlite/sqlite3.c)
target_include_directories(sqlite SYSTEM PUBLIC ${deps}/sqlite)

file(GLOB imgui_sources ${deps}/imgui/*.cpp)
add_library(imgui STATIC ${imgui_sources}
  ${deps}/imgui/backends/imgui_impl_sdl.cpp ${deps}/imgui/backends/imgui_impl_opengl3.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${deps}/imgui)
target_compile_definitions(imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_link_libraries(imgui PRIVATE SDL2::SDL2 GLESv3)

add_library(android_headers INTERFACE)
target_include_directories(android_headers SYSTEM INTERFACE
  ${deps}/spdlog/include ${deps}/glm ${deps}/json/single_include
  ${deps}/stb ${deps}/recastnavigation)
# The desktop headers are reached as <stb/...> and <stb_image.h>, as Debian
# lays them out; spdlog here is header-only with its own copy of fmt.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb-layout)
file(CREATE_LINK ${deps}/stb ${CMAKE_BINARY_DIR}/stb-layout/stb SYMBOLIC)
target_include_directories(android_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/stb-layout)
target_compile_definitions(android_headers INTERFACE SPDLOG_HEADER_ONLY)

# Engine layer and game in one library: the layer check guards the
# desktop build, which builds the same files.
file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER CORE_SOURCES EXCLUDE REGEX "src/app/main\\.cpp$")
# The activity has loaded SDL before the game: it is linked, not opened.
list(FILTER CORE_SOURCES EXCLUDE REGEX "src/platform/app/SdlOnDemand\\.cpp$")
add_library(raravedu_core STATIC ${CORE_SOURCES})
target_include_directories(raravedu_core PUBLIC src)
target_include_directories(raravedu_core PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(raravedu_core PUBLIC
  GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL RARAVEDU_GLES3_DIRECT
  RARAVEDU_SOURCE_DIR="/nonexistent")  # assets come from RARAVEDU_ASSETS
target_link_libraries(raravedu_core PUBLIC
  android_headers SDL2::SDL2 bullet recast sqlite imgui GLESv3 EGL log android)

add_library(main SHARED src/app/main.cpp)
target_link_libraries(main PRIVATE raravedu_core)
