# Debian 12 as a new user's machine: a minimal root made by debootstrap from
# the machine's Debian mirror, in $build/base (kept between runs), holding
# besides a minimal system only what CI's machine has that the project could
# wrongly lean on: GoogleTest's sources. Each run works in fresh copies of it:
# - a clean copy of the tree (HEAD, as a clone has it) runs the README's
#   first command, bash tools/demo.sh, which installs its own packages with
#   the root's apt; its out/demo.wav must equal this machine's render to the
#   bit; then "cmake --install" into a prefix, where Pd finds [ritornel~];
# - the Debian packages, built from another clean copy of the tree in
#   another copy of the root with only what debian/control asks for, no
#   warning in their build and none from lintian, are installed by apt into
#   a third copy: there Pd creates [ritornel~] with no path and opens its help
#   cleanly, lv2ls lists both plugins, and ritornel-render renders the demo,
#   to the bit.
# The build in $build is the product as a user builds it, whose render of
# the demo the roots' are held against.
# A root that passed its checks is removed at once: the three hold 3.5 GB.
# One that failed stays, to be looked into.

base=$build/base
release=bookworm
apt_cache=$build/apt-cache

target_packages() {
    printf '%s\n' debootstrap debhelper dpkg-dev lintian git
}

target_prepare() {
    if [ ! -f "$base/.made" ]; then
        make_root "$release" "$base" libgtest-dev
        # the machine's own package sources, its updates and security suites too
        rm -f "$base/etc/apt/sources.list"
        cp -r /etc/apt/sources.list* "$base/etc/apt/" 2>/dev/null || true
        touch "$base/.made"
    fi
    mkdir -p "$apt_cache"
    echo "Debian $(cat "$base/etc/debian_version") root in $base"
}

target_cmake_args() {
    printf '%s\n' -DRITORNEL_TESTS=OFF
}

# drop_root DIR: removes the root in DIR, unless something is still mounted
# there (its /dev would go with it).
drop_root() {
    local dir=$1
    if grep -q " $dir[/ ]" /proc/mounts; then
        echo "$dir still has mounts: unmount them first" >&2
        return 1
    fi
    rm -rf "$dir"
}

# fresh_root DIR: a new copy of the base root in DIR.
fresh_root() {
    drop_root "$1"
    cp -a "$base" "$1"
}

# in_root SECONDS DIR SCRIPT: runs the bash SCRIPT as root in the root DIR,
# with a clean environment, /proc, /dev, the machine's resolver and the
# package cache kept between runs, for at most SECONDS. The mounts live in a
# mount namespace of their own and end with it, however the script ends.
in_root() {
    local seconds=$1 dir=$2 script=$3
    unshare --mount --propagation private /bin/bash -euc '
        dir=$1 cache=$2 seconds=$3 jobs=$4 script=$5
        mount -t proc proc "$dir/proc"
        mount --rbind /dev "$dir/dev"
        mount --bind "$cache" "$dir/var/cache/apt/archives"
        cp /etc/resolv.conf "$dir/etc/resolv.conf"
        exec timeout "$seconds" chroot "$dir" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin RITORNEL_JOBS="$jobs" \
            /bin/bash -euo pipefail -c "$script"
    ' in_root "$dir" "$apt_cache" "$seconds" "$jobs" "$script"
}

# clean_tree DIR: the tree as a fresh clone has it, in DIR.
clean_tree() {
    mkdir -p "$1"
    git -C "$root" archive HEAD | tar -x -C "$1"
}

# A patch that makes the object and an abstraction of the package, then quits.
write_box_patch() {
    cat >"$1" <<'PD'
#N canvas 0 50 400 300 12;
#X obj 10 10 ritornel~;
#X obj 10 40 ritornel~/ritornel-mix~ 0.5 100;
#X obj 200 10 loadbang;
#X msg 200 40 \; pd quit;
#X connect 2 0 3 0;
PD
}

# made_boxes WHAT CONSOLE: the console of that patch shows both objects'
# first lines and no error.
made_boxes() {
    if grep -qE "error|couldn.t create|no such object" <<<"$2" ||
        [ "$(grep -c '^ritornel~ [0-9.]*: repeats' <<<"$2")" != 2 ]; then
        printf '%s: Pd did not make the boxes:\n%s\n' "$1" "$2"
        return 1
    fi
    echo "$1: Pd makes [ritornel~] and [ritornel~/ritornel-mix~]"
}

# same_render WHAT FILE: FILE holds the bits of this machine's demo render.
same_render() {
    cmp "$build/host-demo.wav" "$2" || { echo "$1: the demo renders other bits than on this machine"; return 1; }
    echo "$1: the demo renders the same bits as on this machine"
}

demo_in_clean_root() {
    local dir=$build/demo-root console
    step "the README's first command in a clean Debian 12 root"
    fresh_root "$dir"
    clean_tree "$dir/root/ritornel"
    in_root 1800 "$dir" 'cd /root/ritornel && bash tools/demo.sh' >"$build/demo.log" 2>&1 ||
        { tail -30 "$build/demo.log"; echo "tools/demo.sh failed in $dir, see $build/demo.log"; return 1; }
    same_render "bash tools/demo.sh" "$dir/root/ritornel/out/demo.wav"

    step "cmake --install into a prefix in that root"
    mkdir -p "$dir/root/check"
    write_box_patch "$dir/root/check/uses.pd"
    console=$(in_root 120 "$dir" 'cmake --install /root/ritornel/build --prefix /opt/ritornel >/dev/null
        cd /root/check && timeout 60 pd -nrt -batch -nosound -stderr -path /opt/ritornel/lib/pd/extra -open uses.pd 2>&1')
    made_boxes "installed into /opt/ritornel" "$console"
    drop_root "$dir"
}

debian_packages() {
    local dir=$build/deb-root deb=$build/deb console names
    step "Debian packages, built from a clean tree in a clean Debian 12 root"
    # with only what debian/control asks for beside the minimal system
    fresh_root "$build/build-root"
    clean_tree "$build/build-root/root/deb/src"
    in_root 1200 "$build/build-root" 'cd /root/deb/src && apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends ./
        DEB_BUILD_OPTIONS="parallel=$RITORNEL_JOBS" dpkg-buildpackage -us -uc -b' >"$build/deb-build.log" 2>&1 ||
        { tail -30 "$build/deb-build.log"; echo "dpkg-buildpackage failed, see $build/deb-build.log"; return 1; }
    if sed -n '/^dpkg-buildpackage: info: source package/,$p' "$build/deb-build.log" | grep -E "[Ww]arning|assertion failure"; then
        echo "the package build printed the lines above"
        return 1
    fi
    rm -rf "$deb"
    mkdir -p "$deb"
    find "$build/build-root/root/deb" -maxdepth 1 -type f -exec cp -t "$deb" {} +
    drop_root "$build/build-root"
    lintian --fail-on error,warning "$deb"/*.changes || { echo "lintian reports the lines above"; return 1; }
    find "$deb" -maxdepth 1 -name "*.deb" ! -name "*-dbgsym_*" -printf "%f\n" | sort

    step "the packages installed by apt into a clean Debian 12 root"
    fresh_root "$dir"
    mkdir -p "$dir/root/debs" "$dir/root/check"
    find "$deb" -maxdepth 1 -name "*.deb" ! -name "*-dbgsym_*" -exec cp -t "$dir/root/debs" {} +
    cp "$root/examples/drumloop.wav" "$dir/root/"
    write_box_patch "$dir/root/check/uses.pd"
    in_root 900 "$dir" 'apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends /root/debs/*.deb lilv-utils' \
        >"$deb/install.log" 2>&1 || { tail -30 "$deb/install.log"; echo "apt could not install the packages"; return 1; }
    console=$(in_root 120 "$dir" 'cd /root/check && timeout 60 pd -nrt -batch -nosound -stderr -open uses.pd 2>&1')
    made_boxes "pd-ritornel, no path given" "$console"
    console=$(in_root 120 "$dir" 'cd /root/check && timeout 60 pd -nrt -batch -nosound -stderr \
        -open "/usr/lib/pd/extra/ritornel~/ritornel~-help.pd" -send "pd quit" 2>&1')
    if grep -E "error|couldn.t create|no such object|bad arguments|connection failed" <<<"$console" ||
        ! grep -q '^ritornel~ [0-9.]*: repeats' <<<"$console"; then
        printf 'the installed help patch opens so:\n%s\n' "$console"
        return 1
    fi
    echo "pd-ritornel: the help patch opens cleanly"
    names=$(in_root 60 "$dir" 'lv2ls -n | grep "^Ritornel" | sort')
    [ "$names" = "$(printf 'Ritornel\nRitornel Stereo')" ] || { echo "lv2ls lists: $(in_root 60 "$dir" 'lv2ls -n')"; return 1; }
    echo "ritornel-lv2: lv2ls lists Ritornel and Ritornel Stereo"
    in_root 300 "$dir" 'ritornel-render /root/drumloop.wav /root/demo.wav >/dev/null' ||
        { echo "ritornel-render of pd-ritornel failed"; return 1; }
    same_render "ritornel-render of pd-ritornel" "$dir/root/demo.wav"
    drop_root "$dir"
}

target_test() {
    step "the demo rendered on this machine"
    timeout 300 "$root/render/ritornel-render" "$root/examples/drumloop.wav" "$build/host-demo.wav" \
        --external "$build/ritornel~" >/dev/null
    demo_in_clean_root
    debian_packages
}
