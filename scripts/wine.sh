# Wine for the Windows tests. Source it (after lib.sh), then:
#
#   vex_wine_prefix DIR   makes a fresh 32-bit prefix in DIR and exports
#                         WINEPREFIX and the rest for the programs run after it
#   vex_wine_stop         ends the prefix's wineserver
#
# The prefix is headless and offline: no display, no debug channels, and the
# .NET and HTML add-ons switched off so that nothing asks to download them.
# Its documents folder ("Personal" among the user shell folders) is the folder
# named by the variable VEX_TEST_DOCUMENTS of each process, so that every test
# gives the programs it starts a documents folder of their own. Programs
# started from the shell get the prefix's own documents folder in it (Wine
# sets it from the prefix's registry, whatever the shell's environment says);
# a program whose environment lacks the variable gets no documents folder.

vex_wine_env() {
  export WINEARCH=win32
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY WAYLAND_DISPLAY
}

vex_wine_prefix() {
  local dir=$1
  mkdir -p "$dir/home"
  vex_wine_env
  export WINEPREFIX="$dir/prefix"
  # The prefix links its user folders to the home it is made in: a private one.
  HOME="$dir/home" wineboot -i </dev/null >"$dir/wineboot.log" 2>&1 || {
    cat "$dir/wineboot.log" >&2
    return 1
  }
  wineserver -w
  wine reg add 'HKCU\Environment' \
    /v VEX_TEST_DOCUMENTS /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f </dev/null >/dev/null
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v Personal /t REG_EXPAND_SZ /d '%VEX_TEST_DOCUMENTS%' /f </dev/null >/dev/null
  wineserver -w
}

vex_wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
}
