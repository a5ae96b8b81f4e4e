#!/usr/bin/env bash
# Installs the Debian packages that are missing: what building and rendering
# need, with "test" first also the tools the tests run, and any packages
# named after it. Runs apt as root, or through sudo.
# usage: install-deps.sh [build|test] [PACKAGE...]
set -euo pipefail
kind=build
case ${1:-} in
build|test) kind=$1; shift ;;
esac
# the Pd external and the DAW plugins with their window, the renderer and its pictures
packages=(cmake g++ make pkg-config pd-flext-dev puredata-dev puredata-core sox
          python3 python3-numpy python3-matplotlib python3-pil lv2-dev dpf-source libgl-dev libx11-dev)
# GoogleTest, valgrind, Pd's GUI on a private X server with screenshots, LV2 hosts (jalv on JACK's dummy driver)
[ "$kind" = test ] && packages+=(libgtest-dev valgrind puredata-gui xvfb imagemagick fonts-dejavu-core
                                 liblilv-dev sordi lilv-utils jalv jackd2 xdotool libgl1-mesa-dri)
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
