# A virtual display for the graphical tests. Source it (after lib.sh), then:
#
#   vex_xvfb_start   starts Xvfb on a free display and exports DISPLAY
#   vex_xvfb_stop    stops that Xvfb by its process id
#
# The screen (1920 x 1200, 24 bits) is larger than any test window; a
# full-screen window takes its one mode. Mesa renders into it in software.

VEX_XVFB_SCREEN=${VEX_XVFB_SCREEN:-1920x1200x24}
VEX_XVFB_PID=
VEX_XVFB_DIR=

vex_xvfb_start() {
  command -v Xvfb >/dev/null || {
    echo "Xvfb is missing (Debian package xvfb, in scripts/packages/graphics.list)" >&2
    return 1
  }
  VEX_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/vex-xvfb.XXXXXX")
  # -displayfd: Xvfb picks a free display itself and writes its number once
  # it accepts connections.
  Xvfb -displayfd 3 -screen 0 "$VEX_XVFB_SCREEN" -nolisten tcp -noreset \
    3>"$VEX_XVFB_DIR/display" </dev/null >"$VEX_XVFB_DIR/log" 2>&1 &
  VEX_XVFB_PID=$!
  local waited=0
  while [ ! -s "$VEX_XVFB_DIR/display" ]; do
    if ! kill -0 "$VEX_XVFB_PID" 2>/dev/null || [ $waited -ge 100 ]; then
      echo "Xvfb did not start:" >&2
      cat "$VEX_XVFB_DIR/log" >&2
      vex_xvfb_stop
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n1 "$VEX_XVFB_DIR/display")"
  unset WAYLAND_DISPLAY
  say "Xvfb on $DISPLAY ($VEX_XVFB_SCREEN)"
}

vex_xvfb_stop() {
  if [ -n "$VEX_XVFB_PID" ]; then
    kill "$VEX_XVFB_PID" 2>/dev/null || true
    wait "$VEX_XVFB_PID" 2>/dev/null || true
  fi
  [ -n "$VEX_XVFB_DIR" ] && rm -rf "$VEX_XVFB_DIR"
  VEX_XVFB_PID=
  VEX_XVFB_DIR=
}
