# Release build and the whole suite but the slow comparisons (label "slow"),
# which stage 15 runs in the same tree.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
vex_build_release
ctest --test-dir "$VEX_RELEASE_BUILD" --output-on-failure -j "$VEX_JOBS" -LE slow
