# 64-bit ARM Linux (Raspberry Pi OS 64-bit and other aarch64 boards).
triple=aarch64-linux-gnu
debian_arch=arm64
qemu=qemu-aarch64-static
# shellcheck source=tools/cross/linux-qemu.sh
source "$root/tools/cross/linux-qemu.sh"
