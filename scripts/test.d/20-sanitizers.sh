# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# graphical tests under a virtual display of their own (they keep Mesa's
# driver loaded, so that the leak check stays on for them too).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
source "$VEX_ROOT/scripts/xvfb.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
dir="$VEX_ROOT/build/asan"
vex_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure -j "$VEX_JOBS" -LE graphics
trap vex_xvfb_stop EXIT
vex_xvfb_start
# The sanitizer runtime's record of dynamic thread-local storage (taken from
# __tls_get_addr, which Mesa's libraries call) now and then holds a bogus block
# by the time the leak check runs, and the check's tracer then crashes with
# signal 11 after the tests passed (seen in about one graphical test process
# in eight). Without the record, static thread-local storage is still scanned;
# 248 graphical tests thrice and 40 parallel runs of one showed no crash and
# no leak reported that the record would have hidden.
export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_tls_get_addr=0"
vex_test_graphics "$dir"
