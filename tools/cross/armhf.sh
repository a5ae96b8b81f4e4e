# 32-bit ARM Linux, hard-float (Raspberry Pi OS 32-bit and other armv7 boards).
triple=arm-linux-gnueabihf
debian_arch=armhf
qemu=qemu-arm-static
# AddressSanitizer cannot run here: its shadow memory on 32-bit ARM lies
# where qemu-arm puts the program's stack, and qemu maps memory above the
# 3 GB an ARM kernel leaves to programs, which it takes for the kernel's.
# The instrumented build checks undefined behaviour only.
sanitizers=undefined,float-cast-overflow
# shellcheck source=tools/cross/linux-qemu.sh
source "$root/tools/cross/linux-qemu.sh"
