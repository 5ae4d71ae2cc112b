# Sourced by the scripts that run Windows programs: starts a private Xvfb display and a
# private, persistent wineserver on a new Wine prefix, and stops both on exit.
#   wine_session_start <prefix folder>
# Or starts Wine on an existing prefix as a session does, for the current display:
#   wine_start_with_rpc
# Every wine command of the session, wineboot included, runs with DISPLAY set, since a
# wineserver first started without a display leaves later windows hanging.

wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
    fi
    if [ -n "${WINE_SESSION_XVFB_PID:-}" ]; then
        kill "$WINE_SESSION_XVFB_PID" >/dev/null 2>&1 || true
        wait "$WINE_SESSION_XVFB_PID" 2>/dev/null || true
        WINE_SESSION_XVFB_PID=""
    fi
}

wine_session_start() {
    local prefix=$1
    rm -rf "$prefix"
    mkdir -p "$prefix"
    export WINEPREFIX="$prefix"
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko installers: they would ask with a window during wineboot.
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 7 -screen 0 1024x768x24 -nolisten tcp 7>"$fdfile" >/dev/null 2>&1 &
    WINE_SESSION_XVFB_PID=$!
    local n=0
    while [ ! -s "$fdfile" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n + 1)); done
    if [ ! -s "$fdfile" ]; then
        echo "wine-session: Xvfb did not start" >&2
        rm -f "$fdfile"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$fdfile")"
    rm -f "$fdfile"
    trap wine_session_stop EXIT

    # Helper processes inherit the output of the call that starts them: send it to
    # files, never to a pipe that somebody waits on.
    wineserver -p >/dev/null 2>&1
    # The first wine command on a new prefix initialises it by itself; "wineboot -i" on
    # top of that would initialise it a second time and leave two services.exe, which
    # make service starts fail or wait out ten seconds.
    wineboot >"$prefix.boot.log" 2>&1
    wine_start_with_rpc persistent
}

# Starts Wine on the prefix in WINEPREFIX anew, ending whatever of it runs, with Wine's RPC
# service running, as it always is on Windows, before any desktop process starts. A
# desktop process that comes up without it (as the one that the boot starts may, while
# the service database is still locked) never registers the desktop's shell (the
# ShellWindows class) with COM, and nothing can reach that shell for as long as it
# lives. With "persistent", the wineserver then stays until it is ended.
#   wine_start_with_rpc [persistent]
wine_start_with_rpc() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    if [ "${1:-}" = persistent ]; then
        wineserver -p >/dev/null 2>&1
    fi
    wine net start rpcss >"$WINEPREFIX.net.log" 2>&1 || true
    wine sc query rpcss >"$WINEPREFIX.rpcss.log" 2>&1 || true
    if ! grep -q RUNNING "$WINEPREFIX.rpcss.log"; then
        echo "wine-session: Wine's RPC service did not start (see $WINEPREFIX.rpcss.log)" >&2
        return 1
    fi
}
