# The demo a newcomer runs: a real update of a sandbox installation.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
bash "$VEX_ROOT/scripts/demo"
