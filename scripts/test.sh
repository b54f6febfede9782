#!/usr/bin/env bash
# Builds Ravenwire in build/ and runs every test, headless. Installs what is missing first
# (Debian 12; the tests start private INN news servers on 127.0.0.1, which needs root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
rw_install test
rw_configure_and_build
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/rw-runtime.XXXXXX)}
chmod 700 "$XDG_RUNTIME_DIR"
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
