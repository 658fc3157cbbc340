# Release build and the whole suite but the slow comparisons (label "slow"),
# which stage 15 runs in the same tree. The graphical tests (label
# "graphics") run under a virtual display of their own, and must all run.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
source "$VEX_ROOT/scripts/xvfb.sh"
vex_build_release
ctest --test-dir "$VEX_RELEASE_BUILD" --output-on-failure -j "$VEX_JOBS" -LE 'slow|graphics'
trap vex_xvfb_stop EXIT
vex_xvfb_start
vex_test_graphics "$VEX_RELEASE_BUILD"
