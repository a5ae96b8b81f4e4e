# 64-bit Windows: Debian's mingw-w64 builds, and Pd for Windows runs the tests
# under Wine. That Pd is built here, once, from Debian's own source of the Pd
# the native tests use (0.53.1), with Pd's src/makefile.mingw; it lands in
# $build/pd/ beside its Wine prefix, $build/wine/. $build/bin/pd runs it.

pd_tree=$build/pd
wine_prefix=$build/wine

target_packages() {
    printf '%s\n' g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 make dpkg-dev xz-utils
}

# Wine as the tests use it: this build's prefix, quiet, and without its ALSA
# driver, which would print errors about missing sound cards among Pd's
# console lines (Pd runs with -nosound). With every sound driver off, each
# start waits a second longer.
wine_settings="WINEPREFIX='$wine_prefix' WINEDEBUG=-all WINEDLLOVERRIDES=winealsa.drv=d"
wine_env() {
    eval "$wine_settings" '"$@"'
}

# Debian's source of the machine's Pd, fetched by a private apt.
fetch_pd_source() {
    local version
    version=$(dpkg-query -W -f='${source:Version}' puredata-core)
    private_apt amd64 deb-src
    papt update -qq
    rm -rf "$build/pd-source"
    mkdir -p "$build/pd-source"
    (cd "$build/pd-source" && papt source -qq "puredata=$version" >/dev/null)
}

# Pd's own Windows makefile with the cross compilers, without ASIO (its SDK is
# not free software and not in Debian). pd.dll first: the makefile's links of
# pd.exe and pd.com need its import library but do not wait for it.
build_pd() {
    local source
    source=$(echo "$build"/pd-source/puredata-*/)
    local make=(make -C "$source/src" -f makefile.mingw
        CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix
        WINDRES=x86_64-w64-mingw32-windres
        "STRIP=x86_64-w64-mingw32-strip --strip-unneeded -R .note -R .comment"
        ASIOSRC=
        "ARCH_CFLAGS=-DPD -DPD_INTERNAL -DPA_USE_WMME -DWINVER=0x0502 -DUSEAPI_MMIO -DUSEAPI_PORTAUDIO -mms-bitfields -DWISH='\"wish85.exe\"'")
    "${make[@]}" -j"$jobs" ../bin/pd.dll >"$build/pd-build.log" 2>&1 &&
        "${make[@]}" -j"$jobs" all >>"$build/pd-build.log" 2>&1 ||
        { tail -20 "$build/pd-build.log"; echo "Pd for Windows did not build: $build/pd-build.log" >&2; return 1; }
    # the layout of an unpacked Pd for Windows: bin/ with the programs and
    # pd.dll (and the threads runtime it links), src/ with the headers
    rm -rf "$pd_tree"
    mkdir -p "$pd_tree/bin" "$pd_tree/src" "$pd_tree/extra"
    cp "$source"/bin/pd.com "$source"/bin/pd.exe "$source"/bin/pd.dll "$pd_tree/bin/"
    cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$pd_tree/bin/"
    cp "$source"/src/*.h "$source/src/pd.a" "$pd_tree/src/"
}

# A prefix made in full before the server is kept alive: a server started
# with -p on a half-made prefix stalls every later start by 10 to 20 s.
make_wine_prefix() {
    if [ ! -f "$wine_prefix/system.reg" ]; then
        rm -rf "$wine_prefix"
        # without the offers to fetch Mono and Gecko, which nothing here uses
        WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX=$wine_prefix WINEDEBUG=-all \
            wineboot -i >"$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; return 1; }
        wine_env wineserver -w
    fi
    wine_env wineserver -p300 2>/dev/null || true  # fails when one already runs
    # Pd for Windows keeps its preferences in the registry, and a start that
    # did not finish loading its libraries there makes every later start skip
    # them: each run of the tests begins without any.
    wine_env wine reg delete 'HKCU\Software\Pure-Data' /f >/dev/null 2>&1 || true
}

target_prepare() {
    if [ ! -f "$pd_tree/bin/pd.com" ] || [ ! -f "$pd_tree/src/pd.a" ]; then
        fetch_pd_source
        build_pd
    fi
    make_wine_prefix
    # Windows programs under Wine as the tests run them: bin/pd is Pd,
    # bin/wine any program (the unit tests)
    mkdir -p "$build/bin"
    local name run
    for name in pd wine; do
        run="'$root/tools/cross/windows/wine-run.sh'"
        [ "$name" = pd ] && run="'$root/tools/cross/windows/pd.sh' '$pd_tree/bin/pd.com'"
        cat >"$build/bin/$name" <<EOF
#!/usr/bin/env bash
# $name under Wine, in the prefix of $build.
export $wine_settings
exec bash $run "\$@"
EOF
        chmod +x "$build/bin/$name"
    done
    echo "Pd for Windows: $("$build/bin/pd" -version 2>&1 | head -1), run by $build/bin/pd"
}

target_cmake_args() {
    native_reference
    printf '%s\n' "-DCMAKE_TOOLCHAIN_FILE=$root/tools/toolchains/x86_64-w64-mingw32.cmake" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$build/bin/wine" \
        "-DPD_EXECUTABLE=$build/bin/pd" "-DPD_INCLUDE_DIR=$pd_tree/src" \
        "-DPD_IMPORT_LIBRARY=$pd_tree/src/pd.a" \
        "-DRITORNEL_REFERENCE_BUILD=$reference" "-DRITORNEL_REFERENCE_PD=$(command -v pd)"
}

target_test() {
    wine_env wineserver -p300 2>/dev/null || true
    rm -f "$wine_prefix/reruns.log"
    local status=0
    run_ctest "$build" || status=$?
    # the runs that Wine broke and tools/cross/windows/wine-run.sh ran again
    if [ -s "$wine_prefix/reruns.log" ]; then
        echo "Wine broke these runs, and each ran once more:"
        cat "$wine_prefix/reruns.log"
    fi
    return $status
}
