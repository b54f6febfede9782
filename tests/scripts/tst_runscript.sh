#!/usr/bin/env bash
# What scripts/run.sh builds before it starts the program: only the program and its empty
# database, where scripts/test.sh builds every target. Runs a copy of the scripts in a scratch
# tree whose cmake and dpkg-query only record what they are asked (nothing is installed or
# built) and whose program only says how it was started.
#   tst_runscript.sh <source dir>
set -euo pipefail
src=$1
tree=$(mktemp -d /tmp/rw-runscript.XXXXXX)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/bin" "$tree/build/src/app"
cp "$src/scripts/run.sh" "$src/scripts/setup.sh" "$tree/scripts/"
log=$tree/calls
cat >"$tree/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >>"$log"
STUB
cat >"$tree/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'ii '
STUB
cat >"$tree/build/src/app/ravenwire" <<STUB
#!/bin/sh
echo "ravenwire \$*" >>"$log"
STUB
chmod +x "$tree/bin/cmake" "$tree/bin/dpkg-query" "$tree/build/src/app/ravenwire"
export PATH="$tree/bin:$PATH"

fail() { echo "FAIL: $*"; echo "calls:"; cat "$log"; exit 1; }

bash "$tree/scripts/run.sh" --an-argument
expected="cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target ravenwire rw_database
ravenwire --an-argument"
[ "$(cat "$log")" = "$expected" ] || fail "run.sh should build only the program and its database"

# The test script's build, with no targets named: every target.
: >"$log"
(cd "$tree" && source scripts/setup.sh && rw_configure_and_build)
expected="cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build"
[ "$(cat "$log")" = "$expected" ] || fail "with no targets every target is built"
echo "PASS"
