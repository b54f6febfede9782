#!/usr/bin/env bash
# Builds Ravenwire in build/ and starts it. Installs what is missing first (Debian 12).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
rw_install run
# Only the program and the empty database beside it; the tests build everything else.
rw_configure_and_build RelWithDebInfo ravenwire rw_database
exec build/src/app/ravenwire "$@"
