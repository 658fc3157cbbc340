# The 32-bit Windows build, cross-compiled with mingw-w64, and its tests run
# under Wine in a fresh prefix of its own (see docs/windows.md).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
source "$VEX_ROOT/scripts/wine.sh"

build="$VEX_ROOT/build/win32"
vex_build "$build" -DCMAKE_TOOLCHAIN_FILE="$VEX_ROOT/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

work=$(mktemp -d "${TMPDIR:-/tmp}/vex-wine.XXXXXX")
cleanup() {
  vex_wine_stop
  rm -rf "$work"
}
trap cleanup EXIT

say "Wine prefix in $work"
vex_wine_prefix "$work"
ctest --test-dir "$build" --output-on-failure -j "$VEX_JOBS" </dev/null
