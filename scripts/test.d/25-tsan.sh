# The profiler's sampler thread, the lock, the timer and the module manager,
# and the diff's threaded code (the index built in parallel, DiffIndex.*, and
# the walk in parts, CreateDiff.WalkingInParts*), under ThreadSanitizer: any
# report fails the stage. The graphical tests (label "graphics") are left out:
# they run on the main thread alone.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
dir="$VEX_ROOT/build/tsan"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S "$VEX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEX_BUILD_TOOLS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$dir" -j "$VEX_JOBS" --target vex_tests

# A report makes the process exit with 66, the test fails, and its output is
# kept for the check below (a child's report shows in its parent's output).
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:exitcode=66:second_deadlock_stack=1}
log="$dir/tsan-ctest.log"
status=0
# The crash handler's test is left out: the handler formats its report inside
# the signal handler, which the sanitizer flags as a signal-unsafe call.
ctest --test-dir "$dir" --output-on-failure -j "$VEX_JOBS" -V \
  -R '^(Profiler|ModuleManager|Lock|Timer|DiffIndex|CreateDiff\.WalkingInParts)' -E 'AccessViolation' -LE graphics >"$log" 2>&1 || status=$?
grep -E 'tests passed|tests failed' "$log" || true
if grep -q 'WARNING: ThreadSanitizer' "$log"; then
  grep -B2 -A30 'WARNING: ThreadSanitizer' "$log" | head -200
  echo "ThreadSanitizer reported races (full log: $log)" >&2
  exit 1
fi
if [ $status -ne 0 ]; then
  grep -E '\*\*\*Failed|Failed  |Exception' "$log" || true
  echo "tests failed under ThreadSanitizer (full log: $log)" >&2
  exit $status
fi
# No test selected would pass silently: make sure the sampler tests and the
# threaded index's tests ran.
for test in ProfilerTest.SamplesGoToTheLocationsThatWereOpenOneRowEach DiffIndex.FindsTheLowestPositionWithAnyThreadCount; do
  grep -q "$test" "$log" || {
    echo "$test did not run under ThreadSanitizer (log: $log)" >&2
    exit 1
  }
done
