# Release build and the whole suite.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
vex_build "$VEX_ROOT/build/release" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$VEX_ROOT/build/release" --output-on-failure -j "$VEX_JOBS"
