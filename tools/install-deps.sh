#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need, if any
# is missing, and those named as arguments. Runs apt as root, or through sudo.
set -euo pipefail
packages=(cmake g++ make pd-flext-dev puredata-dev puredata-core libgtest-dev valgrind sox
          python3 python3-numpy python3-matplotlib python3-pil
          puredata-gui xvfb imagemagick fonts-dejavu-core
          lv2-dev liblilv-dev sordi lilv-utils dpf-source "$@")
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
