#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Ravenwire need; only what
# is missing, and nothing else. Sourced by run.sh and test.sh:  rw_install build|run|test
set -euo pipefail

RW_BUILD_PACKAGES=(cmake ninja-build pkg-config ccache g++ qt6-base-dev libqt6sql6-sqlite
                   qt6-qpa-plugins libsodium-dev libsqlite3-dev zlib1g-dev fonts-dejavu-core
                   ca-certificates)
RW_TEST_PACKAGES=(inn2 sharutils sqlite3 python3 python3-sabyenc nzbget perl xvfb openssl)
RW_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

rw_as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

rw_missing() {
    local p
    for p in "$@"; do
        dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || echo "$p"
    done
}

rw_apt_updated=
rw_apt_install() {
    [ $# -gt 0 ] || return 0
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "$rw_apt_updated" ]; then rw_as_root apt-get update -qq; rw_apt_updated=1; fi
    rw_as_root apt-get install -y -qq --no-install-recommends "$@"
}

# inn2's maintainer scripts would start innd on *:119 (and exim4, cron): a policy-rc.d that
# refuses stops that. Its configure step fails on a host name without a domain part; the package
# is unpacked by then, so set "domain:" and finish the configuration.
rw_install_inn() {
    [ -z "$(rw_missing inn2)" ] && return 0
    local added_policy=
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | rw_as_root tee /usr/sbin/policy-rc.d >/dev/null
        rw_as_root chmod 755 /usr/sbin/policy-rc.d; added_policy=1
    fi
    if ! rw_apt_install inn2; then
        [ -f /etc/news/inn.conf ] || { echo "inn2 was not unpacked" >&2; return 1; }
        grep -q '^domain:' /etc/news/inn.conf ||
            rw_as_root sed -i 's/^#\{0,1\}domain:.*/domain:                      localdomain/' /etc/news/inn.conf
        rw_as_root dpkg --configure -a
    fi
    [ -n "$added_policy" ] && rw_as_root rm -f /usr/sbin/policy-rc.d
    [ -x /usr/lib/news/bin/innd ]
}

rw_install() {
    local what=$1
    local packages=("${RW_BUILD_PACKAGES[@]}")
    local missing
    missing=$(rw_missing "${packages[@]}")
    # shellcheck disable=SC2086
    rw_apt_install $missing
    if [ "$what" = test ]; then
        missing=$(rw_missing "${RW_TEST_PACKAGES[@]}" | grep -v '^inn2$' || true)
        # shellcheck disable=SC2086
        rw_apt_install $missing
        rw_install_inn
    fi
    if [ "$what" = fuzz ]; then
        missing=$(rw_missing "${RW_FUZZ_PACKAGES[@]}")
        # shellcheck disable=SC2086
        rw_apt_install $missing
    fi
}

# Configures build/ and builds the targets named after the build type, or every target.
rw_configure_and_build() {
    local type=${1:-RelWithDebInfo}
    [ $# -gt 0 ] && shift
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
    if [ $# -gt 0 ]; then
        cmake --build build --target "$@"
    else
        cmake --build build
    fi
}
