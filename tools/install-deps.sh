#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument (or
# "build") what building and rendering need, with "test" also the tools the
# tests run. Runs apt as root, or through sudo.
# usage: install-deps.sh [build|test]
set -euo pipefail
kind=${1:-build}
# the Pd external and the DAW plugins, the renderer and its pictures
packages=(cmake g++ make pd-flext-dev puredata-dev puredata-core sox
          python3 python3-numpy python3-matplotlib python3-pil lv2-dev dpf-source)
case $kind in
build) ;;
# GoogleTest, valgrind, Pd's GUI on a private X server with screenshots, LV2 hosts
test) packages+=(libgtest-dev valgrind puredata-gui xvfb imagemagick fonts-dejavu-core
                 liblilv-dev sordi lilv-utils) ;;
*) echo "usage: install-deps.sh [build|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
