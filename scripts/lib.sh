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
