# Pd 0.55, the release line most users run: Debian trixie's Pd, in a root of
# its own in $build/root made by debootstrap from the machine's Debian mirror
# (the machine's apt and Pd stay as they are). The build is the native one;
# $build/bin/pd runs that Pd in the root (tools/cross/pd055/pd.sh), and the
# tests that run Pd run in it: the in-host suite, the patches, the help, the
# renderer, the package, the layout in its GUI, and the renders and the
# headless console compared with the machine's Pd.

pd_root=$build/root
# its Pd with its GUI, the C++ runtime the external links, the font Pd's GUI
# draws with and the screenshot tool of the layout check
root_packages=puredata-core,puredata-gui,libstdc++6,fonts-dejavu-core,imagemagick

target_packages() {
    printf '%s\n' debootstrap
}

target_prepare() {
    if [ ! -x "$pd_root/usr/bin/pd" ]; then
        make_root trixie "$pd_root" "$root_packages"
    fi
    mkdir -p "$build/bin"
    cat >"$build/bin/pd" <<LAUNCHER
#!/usr/bin/env bash
# Pd of Debian trixie, in the root $pd_root.
exec bash '$root/tools/cross/pd055/pd.sh' '$pd_root' '$root' "\$@"
LAUNCHER
    chmod +x "$build/bin/pd"
    local version
    version=$(timeout 60 "$build/bin/pd" -version 2>&1 | head -1)
    case "$version" in
    Pd-0.55.*) echo "trixie's Pd: $version, run by $build/bin/pd" ;;
    *) echo "the root's Pd is not 0.55: $version" >&2; return 1 ;;
    esac
}

target_cmake_args() {
    native_reference
    printf '%s\n' "-DPD_EXECUTABLE=$build/bin/pd" \
        "-DRITORNEL_REFERENCE_BUILD=$reference" "-DRITORNEL_REFERENCE_PD=$(command -v pd)"
}

# The tests that run no Pd ran in the native build already: the unit tests
# (SUITE.Case), the plugins', the binary checks and the README's.
target_test() {
    PATH=$build/bin:$PATH run_ctest "$build" -E '^[a-z]+[.][A-Z]|^(lv2|plugin|dpf|binaries|fused|docs)'
}
