# Cross build for 64-bit ARM Linux with Debian's cross compiler; the tests
# run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# QEMU is not registered to start ARM programs by itself: always name it.
# The programs run on Debian's own arm64 libraries (libc6:arm64 and
# libstdc++6:arm64, installed beside the host's), not on the cross
# compiler's copies under /usr/aarch64-linux-gnu: those lack the character
# set converters the console needs. With both installed, "-L" would mix the
# two C libraries, so QEMU finds the arm64 ones in their usual places.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64)
