# 32-bit ARM Linux, hard-float (Raspberry Pi OS 32-bit and other armv7 boards).
triple=arm-linux-gnueabihf
debian_arch=armhf
qemu=qemu-arm-static
# shellcheck source=tools/cross/linux-qemu.sh
source "$root/tools/cross/linux-qemu.sh"
