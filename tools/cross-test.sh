#!/usr/bin/env bash
# Cross-builds ritornel~ for another platform and runs the test suite there,
# inside that platform's own Pd: Debian's ARM Pd under qemu-user, or Pd for
# Windows under wine; or builds it natively and runs the tests that run Pd
# in another Pd release (pd055: Pd 0.55 in a Debian trixie root), or the
# README's first command and the Debian packages on a fresh machine
# (cleanroot: clean Debian 12 roots).
#
# usage: bash tools/cross-test.sh arm64|armhf|windows|pd055|cleanroot [--build-only]
#
# Everything lands in build-TARGET/: what the target fetches once and keeps
# (the foreign Pd and its libraries), the build (the external at
# build-TARGET/ritornel~/, as in the native build, and the deken package),
# and the instrumented build where the target has one. --build-only stops
# after the build and the package.
#
# A target is the file tools/cross/TARGET.sh. It defines:
#   target_packages     the machine's own Debian packages it needs, one per line
#   target_prepare      sets up the foreign Pd in $build (kept between runs)
#   target_cmake_args   the configure arguments, one per line
#   target_test         runs the tests of the configured build in $build
# and may use the helpers below ($root, $build, $jobs, need_packages,
# private_apt, papt, debian_mirror, make_root, native_reference and
# $reference, run_ctest, step, free_space).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
    echo "usage: bash tools/cross-test.sh TARGET [--build-only]" >&2
    echo "targets: $(cd "$root/tools/cross" && ls ./*.sh | sed 's|^\./||; s|\.sh$||' | tr '\n' ' ')" >&2
    exit 2
}

target=${1:-}
build_only=
case "${2:-}" in
--build-only) build_only=1 ;;
"") ;;
*) usage ;;
esac
[ -n "$target" ] && [ -f "$root/tools/cross/$target.sh" ] || usage
build=$root/build-$target
jobs=${RITORNEL_JOBS:-$(nproc)}
started=$SECONDS

# Prints a heading with the time since the start.
step() { printf '== %s (%ds)\n' "$*" $((SECONDS - started)); }

# Installs those of the given Debian packages that are missing (as root, or
# through sudo).
need_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    echo "installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "${missing[@]}"
}

# private_apt ARCH [deb-src]: an apt of its own in $build/apt, for Debian
# packages of architecture ARCH (and their sources with deb-src), reading the
# machine's package sources but keeping its lists, its cache and an empty
# package database in the build folder: "papt CMD..." runs apt-get there.
# Nothing of the machine's apt state or dpkg database changes.
private_apt() {
    local arch=$1 with_sources=${2:-} dir=$build/apt
    mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/sources.list.d" "$dir/preferences.d" "$dir/apt.conf.d"
    touch "$dir/status"
    rm -f "$dir/sources.list" "$dir/sources.list.d/"*
    if [ -f /etc/apt/sources.list ]; then
        grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list >"$dir/sources.list" || true
        [ -n "$with_sources" ] && sed 's/^\([[:space:]]*\)deb\([[:space:]]\)/\1deb-src\2/' "$dir/sources.list" >>"$dir/sources.list"
    fi
    local f
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        if [ -n "$with_sources" ]; then
            sed -e 's/^Types:.*deb\b.*/Types: deb deb-src/' -e 's/^\([[:space:]]*\)deb\([[:space:]]\)\(.*\)/\1deb\2\3\n\1deb-src\2\3/' \
                "$f" >"$dir/sources.list.d/$(basename "$f")"
        else
            cp "$f" "$dir/sources.list.d/"
        fi
    done
    cat >"$dir/apt.conf" <<EOF
Dir::State "$dir";
Dir::State::Lists "$dir/lists";
Dir::State::status "$dir/status";
Dir::Cache "$dir";
Dir::Cache::Archives "$dir/archives";
Dir::Etc::SourceList "$dir/sources.list";
Dir::Etc::SourceParts "$dir/sources.list.d";
Dir::Etc::Parts "$dir/apt.conf.d";
Dir::Etc::Preferences "$dir/preferences";
Dir::Etc::PreferencesParts "$dir/preferences.d";
APT::Architecture "$arch";
APT::Architectures { "$arch"; };
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
}
papt() { LC_ALL=C APT_CONFIG=$build/apt/apt.conf apt-get -q "$@"; }

# The URI of the machine's Debian archive: the first source that serves the
# machine's own release, in one-line or in deb822 form.
debian_mirror() {
    local codename uri
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed -E 's/\[[^]]*\]//' | awk -v s="$codename" '$1 == "deb" && $3 == s { print $2; exit }')
    [ -n "$uri" ] || uri=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v s="$codename" '
        BEGIN { RS = ""; FS = "\n" }
        { uri = ""; ok = 0
          for (i = 1; i <= NF; i++) {
              n = split($i, w, /[ \t]+/)
              if (w[1] == "URIs:") uri = w[2]
              if (w[1] == "Suites:") for (j = 2; j <= n; j++) if (w[j] == s) ok = 1
          }
          if (ok && uri != "") { print uri; exit } }')
    [ -n "$uri" ] || { echo "no Debian source for $codename in /etc/apt" >&2; return 1; }
    echo "$uri"
}

# free_space: the space left in the build folder's file system, as df says it.
free_space() { df -h --output=avail "$build" | tail -1 | tr -d ' '; }

# make_root RELEASE DIR PACKAGES: a minimal Debian RELEASE root in DIR, with
# the comma-separated PACKAGES, made by debootstrap from the machine's mirror.
# DIR appears only once it is whole. debootstrap reports a full disk as a
# file it "couldn't download", so a failure also says how much space is left.
make_root() {
    local release=$1 dir=$2 packages=$3 mirror
    mirror=$(debian_mirror)
    rm -rf "$dir" "$dir.new"
    debootstrap --variant=minbase --include="$packages" "$release" "$dir.new" "$mirror" \
        >"$build/debootstrap.log" 2>&1 || {
        tail -20 "$build/debootstrap.log"
        echo "debootstrap of $release failed, see $build/debootstrap.log; $(free_space) left in $build" >&2
        return 1
    }
    mv "$dir.new" "$dir"
}

# run_ctest DIR [ctest arguments]: the configured tests in DIR, in parallel.
run_ctest() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j"$jobs" "$@")
}

# The native build in build/, with its tests, which the platform's renders
# are compared with: the in-host test external, the seed clock, and the
# plugins as CLAP and LV2 with their hosts. Its folder is $reference.
reference=$root/build
native_reference() {
    { cmake -S "$root" -B "$reference" -DRITORNEL_TESTS=ON &&
      cmake --build "$reference" --target ritornel_hosttest ritornel_seedclock -j"$jobs" &&
      cmake --build "$reference" --target claprender lv2render ritornel_mono_clap ritornel_stereo_clap \
          ritornel_mono_lv2 ritornel_stereo_lv2 -j"$jobs"; } >"$build/reference.log" 2>&1 ||
        { echo "the native build with tests failed, see $build/reference.log" >&2; return 1; }
}

# shellcheck source=/dev/null
source "$root/tools/cross/$target.sh"
mkdir -p "$build"

step "packages"
bash "$root/tools/install-deps.sh" test
mapfile -t packages < <(target_packages)
need_packages "${packages[@]}"

step "foreign Pd for $target"
target_prepare

step "build into $build"
target_cmake_args >"$build/cmake-args"
mapfile -t cmake_args <"$build/cmake-args"
# with the tests, warning-free on every platform, as the native builds are
cmake -S "$root" -B "$build" -DRITORNEL_TESTS=ON "${cmake_args[@]}" -DRITORNEL_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs"
cmake --build "$build" --target deken | grep '^wrote '
[ -n "$build_only" ] && { step "built"; exit 0; }

step "tests"
target_test
step "all passed for $target"
