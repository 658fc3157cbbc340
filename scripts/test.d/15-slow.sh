# The slow suite: the large comparisons of tests/slow (label "slow") on the
# release build of stage 10 (about a minute and a half of processor time
# there; far longer under the sanitizers, so only here). Fails unless every
# test of the program ran and passed: none registered, one missing or one
# skipped is a failure.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
vex_build_release

dir="$VEX_RELEASE_BUILD"
log="$dir/slow-ctest.log"
status=0
ctest --test-dir "$dir" --output-on-failure -j "$VEX_JOBS" -L slow --no-tests=error 2>&1 | tee "$log" || status=$?
[ $status -eq 0 ] || { echo "the slow tests failed (log: $log)" >&2; exit $status; }

expected=$("$dir/tests/slow/vex_slow_tests" --gtest_list_tests | grep -c '^  ' || true)
ran=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
if [ "${expected:-0}" -eq 0 ] || [ "${ran:-0}" -ne "$expected" ] || grep -q 'tests did not run' "$log"; then
  echo "the slow tests did not all run: ${ran:-0} of ${expected:-0} (log: $log)" >&2
  exit 1
fi
