# Shared by the scripts: package checks and build helpers. Source it.

VEX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VEX_JOBS=${VEX_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { printf '\n==> %s\n' "$*"; }

# The Debian packages listed in scripts/packages/*.list (one per line, "#"
# comments). A package name ending in ":i386" needs that architecture.
vex_package_list() {
  local lists=("$@")
  [ ${#lists[@]} -gt 0 ] || lists=("$VEX_ROOT"/scripts/packages/*.list)
  sed -e 's/#.*//' "${lists[@]}" | tr -s ' \t' '\n' | grep -v '^$' | sort -u
}

# Installs what is missing when run as root; otherwise prints the one line
# that installs it and fails.
vex_ensure_packages() {
  local wanted missing=() pkg
  wanted=$(vex_package_list "$@")
  for pkg in $wanted; do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local needs_i386=0
  printf '%s\n' "${missing[@]}" | grep -q ':i386$' && needs_i386=1
  if [ "$(id -u)" -ne 0 ]; then
    local line="sudo apt-get update && sudo apt-get install -y ${missing[*]}"
    [ $needs_i386 -eq 1 ] && line="sudo dpkg --add-architecture i386 && $line"
    echo "Missing packages. Install them with:" >&2
    echo "  $line" >&2
    return 1
  fi
  say "Installing ${missing[*]}"
  [ $needs_i386 -eq 1 ] && dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vex_build DIR [cmake options...]: configure and build one tree.
vex_build() {
  local dir=$1
  shift
  cmake -S "$VEX_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$VEX_JOBS"
}

# The release tree that stages 10 (the suite) and 15 (the slow comparisons,
# label "slow") share: both configure it alike, so neither rebuilds the other's.
VEX_RELEASE_BUILD="$VEX_ROOT/build/release"
vex_build_release() {
  vex_build "$VEX_RELEASE_BUILD" -DCMAKE_BUILD_TYPE=Release -DVEX_SLOW_TESTS=ON
}

# vex_test_graphics DIR: runs the tests of the label "graphics" in the build
# tree under the display in DISPLAY (scripts/xvfb.sh), and fails unless every
# one of them ran and passed: none registered, one missing or one skipped
# (a graphical test skips without a display) is a failure.
vex_test_graphics() {
  local dir=$1 log="$1/graphics-ctest.log" status=0
  ctest --test-dir "$dir" --output-on-failure -j "$VEX_JOBS" -L graphics --no-tests=error 2>&1 | tee "$log" || status=$?
  [ $status -eq 0 ] || { echo "the graphical tests failed (log: $log)" >&2; return $status; }
  local registered listed ran
  registered=$(ctest --test-dir "$dir" -N -L graphics | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
  listed=$("$dir/tests/graphics/vex_graphics_tests" --gtest_list_tests | grep -c '^  ' || true)
  ran=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -1)
  if grep -q 'GoldenImages/.*(Skipped)' "$log"; then
    echo "the golden images were not compared: this renderer is not the one their references were made on" \
      "(tests/golden/renderer.txt; the skipped tests' output says which)" >&2
    return 1
  fi
  if [ "${listed:-0}" -eq 0 ] || [ "${registered:-0}" -lt "$listed" ] || [ "${ran:-0}" -ne "${registered:-0}" ] ||
    grep -q 'tests did not run' "$log"; then
    echo "the graphical tests did not all run: ${ran:-0} of ${registered:-0} registered," \
      "${listed:-0} in vex_graphics_tests (log: $log)" >&2
    return 1
  fi
  say "all ${ran} graphical tests ran under $DISPLAY"
}
