# Sourced by the installer tests: their arguments, assertions, running
# Windows programs under the test Wine session, the registry, the netsh
# recorder and a throw-away signing certificate. Sets or expects $root (the
# source tree) and $work (an empty folder of the test's own).

abs() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }

# The start both install tests share: their six arguments, a clean work
# folder, the Wine session (current folder: the work folder, which holds no
# reg.exe to shadow Wine's), and where an installation lands.
begin_install_test() { # SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL NETSH_RECORDER WORK_DIR
    [ $# -eq 6 ] || { echo "usage: $0 SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL NETSH_RECORDER WORK_DIR" >&2; exit 2; }
    root=$(abs "$1")
    korvanel_exe=$(abs "$2")
    send_exe=$(abs "$3")
    setup_dll=$(abs "$4")
    netsh_recorder=$(abs "$5")
    work=$6
    rm -rf "$work"
    mkdir -p "$work"
    start_wine_session
    cd "$work"
    install_dir_win='C:\Program Files\Korvanel'
    install_dir="$WINEPREFIX/drive_c/Program Files/Korvanel"
    run_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
}

failures=0
check() { # DESCRIPTION COMMAND...: one assertion
    what=$1
    shift
    if "$@"; then
        printf 'ok: %s\n' "$what"
    else
        printf 'FAIL: %s\n' "$what" >&2
        # What Wine printed on the last run, the first clue to a failed step.
        if [ -n "${last_out:-}" ] && [ -s "$last_out.err" ]; then
            sed 's/^/    wine said: /' "$last_out.err" >&2
        fi
        failures=$((failures + 1))
    fi
}
fatal() {
    echo "FAIL: $*" >&2
    exit 1
}
# Ends the test with its verdict.
finish() {
    [ $failures -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
    echo "$(basename "$0" .sh) passed"
}

start_wine_session() {
    "$root/scripts/wine-session" start || fatal "no Wine session"
    KORVANEL_ROOT=$root
    . "$root/scripts/wine-env"
    unset LC_ALL LC_CTYPE LANGUAGE
    export LANG=C.UTF-8
}

# Runs a Windows program to its end, at most LIMIT seconds, its output in
# files (never through a pipe: Wine's services would hold it open).
win() { # LIMIT PROGRAM ARGS...
    limit=$1
    shift
    last_out=$(mktemp "$work/wine-XXXXXX")
    timeout -k 5 "$limit" "$root/scripts/wine-run" "$@" </dev/null >"$last_out" 2>"$last_out.err"
    last_status=$?
    return $last_status
}

# wait_for LIMIT COMMAND...: polls every 0.2 s until COMMAND succeeds.
# COMMAND may wait_for in turn, hence the local deadline.
wait_for() {
    local deadline
    deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# "TYPE DATA" of a registry value in the 64-bit view; fails when absent.
# REG_MULTI_SZ data shows its strings joined by \0.
reg_value() { # KEY NAME
    win 60 reg query "$1" /v "$2" /reg:64 || return 1
    tr -d '\r' <"$last_out" | sed -n "s/^ *$2 \{4\}\(REG_[A-Z_]*\) \{4\}\(.*\)\$/\1 \2/p" | grep .
}
reg_key_exists() { win 60 reg query "$1" /reg:64; }
reg_value_absent() { ! reg_value "$1" "$2"; }

policy_key='HKLM\SOFTWARE\Policies\Korvanel'
remove_policy() { win 60 reg delete "$policy_key" /f /reg:64; return 0; }

# --- what an installation leaves --------------------------------------
# The installed file is the build's program, stripped as the packages ship
# it; stripping stamps a new time into the header, so the code, data and
# resources are compared.
same_program() { # BUILT INSTALLED
    for section in .text .data .rdata .rsrc; do
        x86_64-w64-mingw32-objcopy -O binary -j $section "$1" "$work/built$section" &&
            x86_64-w64-mingw32-objcopy -O binary -j $section "$2" "$work/installed$section" &&
            cmp -s "$work/built$section" "$work/installed$section" || return 1
    done
    [ -s "$work/built.text" ]
}
# The Run value starts the installed program by its full path.
run_value_is_ours() {
    [ "$(reg_value "$run_key" Korvanel)" = "REG_EXPAND_SZ $install_dir_win\\korvanel.exe" ]
}

# --- netsh -------------------------------------------------------------
# Wine's netsh does nothing; the recorder in its place writes each command
# line to C:\netsh-calls.txt. Restored when the test ends.
netsh_exe=
netsh_log=
install_netsh_recorder() { # RECORDER_EXE
    netsh_exe="$WINEPREFIX/drive_c/windows/system32/netsh.exe"
    netsh_log="$WINEPREFIX/drive_c/netsh-calls.txt"
    [ -f "$work/netsh.exe.wine" ] || cp -p "$netsh_exe" "$work/netsh.exe.wine" || fatal "no netsh.exe in the prefix"
    cp "$1" "$netsh_exe" || fatal "cannot place the netsh recorder"
    win 60 reg add 'HKCU\Software\Wine\DllOverrides' /v netsh.exe /d native /f ||
        fatal "cannot set the netsh.exe override"
    rm -f "$netsh_log"
}
restore_netsh() {
    [ -n "$netsh_exe" ] || return 0
    [ -f "$work/netsh.exe.wine" ] && cp -p "$work/netsh.exe.wine" "$netsh_exe"
    win 60 reg delete 'HKCU\Software\Wine\DllOverrides' /v netsh.exe /f
    rm -f "$netsh_log"
    return 0
}
# The recorded calls, one a line, and forgets them.
take_netsh_calls() {
    if [ -n "$netsh_log" ] && [ -f "$netsh_log" ]; then tr -d '\r' <"$netsh_log"; fi
    rm -f "$netsh_log"
}

# The firewall commands both installers give, for the install folder.
fw_delete='advfirewall firewall delete rule name="Korvanel"'
fw_add() { # PROFILES REMOTEIP
    printf '%s' "advfirewall firewall add rule name=\"Korvanel\" dir=in action=allow"
    printf '%s' " program=\"C:\\Program Files\\Korvanel\\korvanel.exe\" enable=yes protocol=TCP"
    printf '%s\n' " localport=8086 profile=$1 remoteip=$2"
}
# check_netsh DESCRIPTION EXPECTED_LINES: the calls since the last check.
check_netsh() {
    actual=$(take_netsh_calls)
    if [ "$actual" = "$2" ]; then
        echo "ok: $1"
    else
        printf 'FAIL: %s\n  expected:\n%s\n  got:\n%s\n' "$1" "$2" "$actual" >&2
        failures=$((failures + 1))
    fi
}

# --- signing -----------------------------------------------------------
# A throw-away CA and a code-signing certificate it issued, in $work/pki:
# ca.pem (the trust), sign-cert.pem and sign-key.pem.
make_test_certificate() {
    local pki="$work/pki"
    mkdir -p "$pki"
    (
        cd "$pki" &&
            openssl req -x509 -newkey rsa:2048 -nodes -keyout ca-key.pem -out ca.pem -days 2 \
                -subj "/CN=Korvanel test CA" -addext "basicConstraints=critical,CA:TRUE" \
                -addext "keyUsage=critical,keyCertSign,cRLSign" &&
            openssl req -newkey rsa:2048 -nodes -keyout sign-key.pem -out sign.csr \
                -subj "/CN=Korvanel test signer" &&
            printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
                "extendedKeyUsage=codeSigning" >sign.ext &&
            openssl x509 -req -in sign.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial \
                -out sign-cert.pem -days 2 -extfile sign.ext
    ) >"$work/pki.log" 2>&1 || { cat "$work/pki.log" >&2; fatal "openssl could not make the test certificate"; }
}
# Succeeds when FILE carries a valid signature that chains to CA_PEM.
signed_by() { # FILE CA_PEM
    osslsigncode verify -CAfile "$2" -in "$1" >"$work/verify.log" 2>&1
}
