#!/bin/sh
# run_at_dpi.sh DPI PROGRAM [ARGS...]
#
# Runs a Windows program under Wine with the display at DPI (96 = 100 %,
# 144 = 150 %). Wine reads LogPixels when a process starts, so each DPI
# gets a prefix of its own: a copy of the ready test prefix with LogPixels
# set, made once and kept (cp -a takes seconds, wineboot ten). The program
# shares the test session's screen; its prefix gets a wineserver of its own,
# which is ended again (by prefix, never by name) when the program is done.
set -u
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
KORVANEL_ROOT=$(cd "$here/../.." && pwd)
export KORVANEL_ROOT

"$KORVANEL_ROOT/scripts/wine-session" start || exit 1
. "$KORVANEL_ROOT/scripts/wine-env"
base=$WINEPREFIX
dpi_dir="$KORVANEL_WINE_DIR/dpi-$dpi"
WINEPREFIX="$dpi_dir/prefix"
export WINEPREFIX
mkdir -p "$dpi_dir"
# One run at a time per DPI: a run ends its prefix's server.
exec 9>"$dpi_dir.lock"
flock 9

make_prefix() {
    ready="$WINEPREFIX/.korvanel-dpi-ready"
    [ -f "$ready" ] && [ "$ready" -nt "$base/.korvanel-ready-3" ] && return 0
    rm -rf "$WINEPREFIX"
    cp -a "$base" "$WINEPREFIX" || return 1
    rm -f "$WINEPREFIX/.korvanel-dpi-ready"
    hex=$(printf '%08x' "$dpi")
    reg="$dpi_dir/logpixels.reg"
    printf '%s\r\n' 'REGEDIT4' '' \
        '[HKEY_LOCAL_MACHINE\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts]' \
        "\"LogPixels\"=dword:$hex" '' \
        '[HKEY_CURRENT_USER\Control Panel\Desktop]' \
        "\"LogPixels\"=dword:$hex" >"$reg"
    wine regedit /S "$reg" </dev/null >"$dpi_dir/regedit.log" 2>&1 9>&- || return 1
    wineserver -w 9>&-
    touch "$ready"
}
make_prefix || { echo "run_at_dpi: no prefix for $dpi" >&2; exit 1; }

# A server left by an interrupted run would hold the prefix; this run's
# ends with it, also when the run is stopped.
wineserver -k 9>&- 2>/dev/null || true
trap 'wineserver -k 9>&- 2>/dev/null; exit 130' INT TERM

# As in wine-session: a persistent server and the services started with no
# stdio of ours, so nothing Wine leaves running holds CTest's pipe.
setsid wineserver -f -p </dev/null >"$dpi_dir/wineserver.log" 2>&1 9>&- &
wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true

# wine-run keeps this prefix (WINEPREFIX is set) and retries Wine's rare
# failed start.
out="$dpi_dir/output.$$"
"$KORVANEL_ROOT/scripts/wine-run" "$@" </dev/null >"$out" 2>&1 9>&-
status=$?
cat "$out"
rm -f "$out"
wineserver -k 9>&- 2>/dev/null || true
wineserver -w 9>&- 2>/dev/null || true
exit $status
