# Linux on another processor: Debian's cross compiler builds, and Debian's own
# Pd for that architecture runs the tests under qemu-user. Sourced by a target
# file that sets $triple (the compiler's), $debian_arch and $qemu, and
# $sanitizers where the instrumented build cannot have them all.
#
# The foreign root, $build/sysroot, holds Debian's puredata-core of that
# architecture with every library it needs, and the sanitizer runtimes: the
# packages are downloaded by a private apt (nothing is installed on the
# machine) and unpacked. $build/bin/pd runs that Pd under qemu. The tests
# run twice, as natively: in the plain build and in the one instrumented with
# AddressSanitizer and UndefinedBehaviorSanitizer ($build/sanitize). valgrind
# does not run foreign code, so memcheck is the native suite's alone.

sysroot=$build/sysroot

target_packages() {
    printf '%s\n' gcc libc6-dev "g++-$triple" qemu-user-static
}

# The foreign packages: Pd and what it depends on, the C++ runtime (the
# external and the tests link it) and the sanitizer runtimes.
foreign_packages=(puredata-core libstdc++6 libasan8 libubsan1)

target_prepare() {
    local stamp=$sysroot/.packages
    if [ ! -f "$stamp" ]; then
        private_apt "$debian_arch"
        # a source of the machine's that has nothing for this architecture
        # must not stop it: what matters is that Pd resolves below
        papt update -qq || echo "some package lists did not download; going on with those that did"
        # the packages as apt resolves them for an empty system: the first of
        # each set of alternatives, no recommendations
        local wanted
        wanted=$(papt -s -qq install --no-install-recommends "${foreign_packages[@]}" |
            sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1=\2/p')
        [ -n "$wanted" ] || { echo "apt resolved no $debian_arch packages" >&2; return 1; }
        rm -rf "$build/debs" "$sysroot"
        mkdir -p "$build/debs" "$sysroot"
        # shellcheck disable=SC2086
        (cd "$build/debs" && papt download -qq $wanted)
        local deb
        for deb in "$build/debs"/*.deb; do dpkg-deb -x "$deb" "$sysroot"; done
        printf '%s\n' $wanted >"$stamp"
    fi
    [ -x "$sysroot/usr/lib/puredata/bin/pd" ] || { echo "no Pd in $sysroot" >&2; return 1; }
    mkdir -p "$build/bin"
    gcc -static -O2 -Wall -Wextra -o "$build/bin/pd" \
        -DQEMU="\"$(command -v "$qemu")\"" -DROOT="\"$sysroot\"" \
        -DPROGRAM="\"$sysroot/usr/lib/puredata/bin/pd\"" "$root/tools/cross/qemu-run.c"
    echo "$debian_arch Pd: $(grep '^puredata-core=' "$stamp"), run by $build/bin/pd"
}

target_cmake_args() {
    printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$root/tools/toolchains/$triple.cmake" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v "$qemu");-L;$sysroot" \
        "-DPD_EXECUTABLE=$build/bin/pd" \
        -DRITORNEL_PLUGIN_UI=OFF  # headless: the ARM root has no X11 or GL to link a window against
    # the native build the platform renders compare with, for the tests only
    if [ -z "$build_only" ]; then
        native_reference
        printf '%s\n' "-DRITORNEL_REFERENCE_BUILD=$reference" "-DRITORNEL_REFERENCE_PD=$(command -v pd)"
    fi
}

target_test() {
    # the renderer and its tests find Pd on PATH
    PATH=$build/bin:$PATH run_ctest "$build"

    step "instrumented build in $build/sanitize"
    # LeakSanitizer cannot stop a program's threads under qemu, so leaks are
    # not looked for (the Pd runs do not look for them natively either).
    export ASAN_OPTIONS=detect_leaks=0
    local args
    mapfile -t args < <(target_cmake_args)
    if [ -n "${sanitizers:-}" ]; then args+=("-DRITORNEL_SANITIZERS=$sanitizers"); fi
    cmake -S "$root" -B "$build/sanitize" "${args[@]}" -DRITORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build/sanitize" -j"$jobs"
    step "instrumented tests"
    PATH=$build/bin:$PATH run_ctest "$build/sanitize"
}
