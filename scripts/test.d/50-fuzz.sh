# The fuzz targets, built with clang, each run for a bounded time
# (VEX_FUZZ_TIME seconds, 20 by default). The committed inputs are replayed as
# regression tests by the release and sanitizer stages too.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
"$VEX_ROOT/scripts/fuzz" --time "${VEX_FUZZ_TIME:-20}"
