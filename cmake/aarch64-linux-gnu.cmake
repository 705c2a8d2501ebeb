# Cross build for 64-bit ARM (the phones' processor) on a Debian machine with
# the arm64 multiarch development packages (scripts/setup --arm64). The
# binaries run here under qemu-user: CMake uses the emulator to list the tests
# and ctest to run them.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
foreach(tool CMAKE_C_COMPILER CMAKE_CXX_COMPILER)
  find_program(found_${tool} ${${tool}})
  if(NOT found_${tool})
    message(FATAL_ERROR "${${tool}} is missing: run scripts/setup --arm64")
  endif()
endforeach()

# Multiarch keeps arm64 libraries beside the machine's own, not in a sysroot:
# look in the arm64 folders only, and never run an arm64 program directly.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(RARAVEDU_QEMU qemu-aarch64-static qemu-aarch64)
if(RARAVEDU_QEMU)
  # -L: where the arm64 loader and libraries are found.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RARAVEDU_QEMU} -L /)
else()
  message(WARNING "qemu-aarch64-static is missing: the arm64 tests cannot run here "
                  "(scripts/setup --arm64 installs it)")
endif()
