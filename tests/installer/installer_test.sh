#!/bin/sh
# installer_test.sh SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL NETSH_RECORDER WORK_DIR
#
# Builds the setup from the given files, signed with a throw-away
# certificate, then, in the test Wine prefix with a recorder in place of
# netsh.exe: silent install -> files (signed), autostart value, Add/Remove
# Programs entry and firewall rule present; the installed program starts
# and takes a POST from the installed korvanel-send; a reinstall replaces
# the rule rather than adding a second; silent uninstall -> the program
# ended, files, registry entries and rule gone, the logs in C:\Client_log
# kept. Then the sender policy: wrong options refused before anything is
# done, good ones written (and kept by a reinstall without them and by
# the uninstall), the rule scoped to the senders.
# Every wait is bounded; on failure whatever the test installed or started
# is removed again, so that the next run starts clean.
set -u

. "$(dirname "$0")/test-lib.sh"
begin_install_test "$@"
uninstall_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Korvanel'
log_dir="$WINEPREFIX/drive_c/Client_log"
program_pid=

# Processes of this Wine prefix whose image is the installed korvanel.exe
# (the Windows path is their argv[0]). Programs run by other tests from the
# build tree are not matched.
installed_korvanel_pids() {
    for p in /proc/[0-9]*; do
        # Processes come and go while we read: a vanished one is skipped.
        { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        argv0=$({ tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null | head -n 1)
        if [ "$(printf '%s' "$argv0" | tr 'A-Z' 'a-z')" = 'c:\program files\korvanel\korvanel.exe' ]; then
            echo "${p#/proc/}"
        fi
    done
}
no_korvanel_running() { [ -z "$(installed_korvanel_pids)" ]; }

# Any IPv4 or IPv6 listener on 8086 on this machine.
port_listening() {
    awk 'tolower($2) ~ /:1f96$/ && $4 == "0A" { found = 1 } END { exit !found }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
port_free() { ! port_listening; }

# Leaves the prefix without this test's installation: used before the test
# (a run that was killed) and after a failure.
remove_installation() {
    for pid in $program_pid $(installed_korvanel_pids); do
        kill -9 "$pid" 2>/dev/null
    done
    program_pid=
    rm -rf "$install_dir"
    win 60 reg delete "$uninstall_key" /f /reg:64
    if reg_value "$run_key" Korvanel | grep -qiF "$install_dir_win"; then
        win 60 reg delete "$run_key" /v Korvanel /f /reg:64
    fi
    return 0
}
# The policy and the recorder go whatever happens: programs other tests
# start in this prefix read the policy.
trap 'status=$?; [ $status -eq 0 ] || remove_installation; remove_policy; restore_netsh; exit $status' EXIT
trap 'exit 130' INT TERM

remove_installation
remove_policy
install_netsh_recorder "$netsh_recorder"

# --- build -------------------------------------------------------------
make_test_certificate
KORVANEL_EXE=$korvanel_exe KORVANEL_SEND_EXE=$send_exe KORVANEL_SETUP_DLL=$setup_dll \
    SIGN_CERT="$work/pki/sign-cert.pem" SIGN_KEY="$work/pki/sign-key.pem" \
    "$root/installer/make-installer" "$work" "$work/korvanel-setup.exe" ||
    fatal "the installer does not build"
check "the setup is signed" signed_by "$work/korvanel-setup.exe" "$work/pki/ca.pem"

# --- silent install ----------------------------------------------------
win 300 "$work/korvanel-setup.exe" /S
check "silent install exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
[ $failures -eq 0 ] || { cat "$last_out.err" >&2; exit 1; }
check "a silent install starts no program" no_korvanel_running

check "korvanel.exe installed as built" same_program "$korvanel_exe" "$install_dir/korvanel.exe"
check "korvanel-send.exe installed as built" same_program "$send_exe" "$install_dir/korvanel-send.exe"
check "uninstaller installed" [ -f "$install_dir/uninstall.exe" ]
for file in korvanel.exe korvanel-send.exe uninstall.exe; do
    check "installed $file is signed" signed_by "$install_dir/$file" "$work/pki/ca.pem"
done
# The policy DLL is the setup's own; it is not installed.
check "only the programs and the uninstaller installed" \
    [ "$(ls "$install_dir" | sort | tr '\n' ' ')" = "korvanel-send.exe korvanel.exe uninstall.exe " ]

check_netsh "the install adds the firewall rule, deleting an old one first" \
    "$fw_delete
$(fw_add domain,private any)"
check "no sender policy without /SENDERS= or /TOKEN=" eval '! reg_key_exists "$policy_key"'

check "Run value Korvanel is REG_EXPAND_SZ with the full path" run_value_is_ours
for pair in "DisplayName=Korvanel" "DisplayVersion=0.1.0" "Publisher=Korvanel team" \
    "UninstallString=\"$install_dir_win\\uninstall.exe\""; do
    name=${pair%%=*}
    check "uninstall entry $name is ${pair#*=}" \
        [ "$(reg_value "$uninstall_key" "$name")" = "REG_SZ ${pair#*=}" ]
done

# --- the installed program runs ----------------------------------------
# Other programs may use 8086 now and then; the program retries its listen,
# but a free port makes for a quick start.
wait_for 120 port_free || echo "note: port 8086 is in use by another program" >&2

# Starts the installed program as the Run value says, the way Windows does
# at logon, and waits until it runs.
start_program() {
    attempt=1
    while :; do
        wine "$install_dir_win\\korvanel.exe" </dev/null >"$work/korvanel.out" 2>"$work/korvanel.err" &
        program_pid=$!
        wait_for 60 running && return 0
        # Wine now and then fails to start a process; try again.
        [ $attempt -lt 3 ] && grep -q "failed to map the shared user data" "$work/korvanel.err" ||
            fatal "korvanel.exe did not start: $(cat "$work/korvanel.err")"
        attempt=$((attempt + 1))
    done
}
running() { [ -n "$(installed_korvanel_pids)" ]; }

# Waits for the program started last to end; its exit status tells a clean
# end (the main dialog closed) from a kill.
check_program_ended_cleanly() {
    ended() {
        [ ! -e "/proc/$program_pid" ] ||
            grep -q '^[0-9]* ([^)]*) Z' "/proc/$program_pid/stat" 2>/dev/null
    }
    if wait_for 30 ended; then
        wait "$program_pid"
        exit_code=$?
        program_pid=
        check "Korvanel ended cleanly (exit $exit_code)" [ "$exit_code" -eq 0 ]
    else
        check "Korvanel ended" false
    fi
}

start_program
check "one Korvanel runs" [ "$(installed_korvanel_pids | wc -l)" -eq 1 ]

# The program logs every document it takes: a 200 counts only with the
# document in this prefix's log, for another program on the port may answer
# until ours has it. Sent again until then.
marker="installer-test-$$-$(date +%s)"
logged() { grep -rqaF "$marker" "$log_dir" 2>/dev/null; }
delivered() {
    win 60 "$install_dir_win\\korvanel-send.exe" --host 127.0.0.1 --port 8086 \
        --title "$marker" --info "from the installed korvanel-send" &&
        wait_for 5 logged
}
check "the installed korvanel-send gets 200 from the installed program" wait_for 90 delivered
[ $failures -eq 0 ] || cat "$last_out" "$last_out.err" >&2

# --- silent install over the running program --------------------------
win 300 "$work/korvanel-setup.exe" /S
check "silent reinstall exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "the reinstall closed the running Korvanel" wait_for 30 no_korvanel_running
check_program_ended_cleanly
check "korvanel.exe reinstalled" same_program "$korvanel_exe" "$install_dir/korvanel.exe"
check "Run value kept" run_value_is_ours
check_netsh "the reinstall replaces the firewall rule, never adds a second" \
    "$fw_delete
$(fw_add domain,private any)"
start_program
# Up, as at logon: a program still starting would register the Run value
# again after the uninstall has removed it.
check "the restarted Korvanel listens" wait_for 60 port_listening

# --- silent uninstall --------------------------------------------------
win 120 "$install_dir_win\\uninstall.exe" /S
check "silent uninstall exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
# The uninstaller runs from a copy in the temporary folder; the install
# folder goes last.
dir_gone() { [ ! -e "$install_dir" ]; }
check "install folder removed" wait_for 60 dir_gone
check "no Korvanel process left" wait_for 30 no_korvanel_running

check_program_ended_cleanly

run_value_absent() { ! reg_value "$run_key" Korvanel; }
uninstall_key_absent() { ! reg_key_exists "$uninstall_key"; }
check "Run value removed" run_value_absent
check "uninstall entry removed" uninstall_key_absent
check "C:\\Client_log kept" logged
check_netsh "the uninstall deletes the firewall rule" "$fw_delete"

# --- the sender policy -------------------------------------------------
# Wrong options: refused with exit code 2 before anything is installed.
for option in "/SENDERS=10.1.2.3/16" "/SENDERS=10.1.0.0/16,,192.0.2.5" "/SENDERS=192.0.2.300" \
    "/SENDERS=" "/TOKEN=semi;colon" "/TOKEN=="; do
    win 120 "$work/korvanel-setup.exe" /S "$option"
    check "$option refused with exit code 2 (was $last_status)" [ "$last_status" -eq 2 ]
    check "$option: nothing installed" [ ! -e "$install_dir" ]
done
check "refused options leave no policy" eval '! reg_key_exists "$policy_key"'
check_netsh "refused options leave the firewall alone" ""

# The forms an option takes on a command line, given literally through a
# batch file (Wine would quote arguments its own way): quotes around the
# value, around the whole option, and other letter case.
run_literal() { # COMMAND_LINE: as typed in a command prompt
    printf '%s\r\n' '@echo off' "$1" 'exit /b %errorlevel%' >"$WINEPREFIX/drive_c/korvanel-test.cmd"
    win 300 cmd /c 'C:\korvanel-test.cmd'
}
cp "$work/korvanel-setup.exe" "$WINEPREFIX/drive_c/korvanel-test-setup.exe"
for case in '/SENDERS="10.1.0.0/16, 192.0.2.5"|10.1.0.0/16\0192.0.2.5' \
    '"/SENDERS=10.1.0.0/16, 192.0.2.6"|10.1.0.0/16\0192.0.2.6' \
    '/senders=192.0.2.7 /S|192.0.2.7'; do
    option=${case%|*}
    run_literal "C:\korvanel-test-setup.exe /S $option"
    check "$option: exit 0 (was $last_status)" [ "$last_status" -eq 0 ]
    check "$option: AllowedSenders ${case#*|}" \
        [ "$(reg_value "$policy_key" AllowedSenders)" = "REG_MULTI_SZ ${case#*|}" ]
done
run_literal 'C:\korvanel-test-setup.exe /S /SENDERS="10.1.0.0/16, 192.0.2.5,"'
check "a quoted list with an empty entry is refused too (exit $last_status)" [ "$last_status" -eq 2 ]
rm -f "$WINEPREFIX/drive_c/korvanel-test.cmd" "$WINEPREFIX/drive_c/korvanel-test-setup.exe"
take_netsh_calls >/dev/null
remove_policy

senders=10.1.0.0/16,192.0.2.5
token='Zk9-._~+/token='
win 300 "$work/korvanel-setup.exe" /S "/SENDERS=$senders" "/TOKEN=$token" /PUBLIC
check "install with /SENDERS= /TOKEN= /PUBLIC exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "AllowedSenders is REG_MULTI_SZ, one entry a line" \
    [ "$(reg_value "$policy_key" AllowedSenders)" = 'REG_MULTI_SZ 10.1.0.0/16\0192.0.2.5' ]
check "SenderToken is REG_SZ with the token" \
    [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ $token" ]
check_netsh "the rule is scoped to the senders and open in the public profile too" \
    "$fw_delete
$(fw_add domain,private,public "$senders")"

# A reinstall without the options keeps the policy; the rule goes back to
# the default profiles and any sender.
win 300 "$work/korvanel-setup.exe" /S
check "reinstall without options exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "the reinstall keeps AllowedSenders" \
    [ "$(reg_value "$policy_key" AllowedSenders)" = 'REG_MULTI_SZ 10.1.0.0/16\0192.0.2.5' ]
check "the reinstall keeps SenderToken" [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ $token" ]
check_netsh "the reinstall's rule has the default scope" "$fw_delete
$(fw_add domain,private any)"

# Only the token changes when only /TOKEN= is given.
win 300 "$work/korvanel-setup.exe" /S /TOKEN=other
check "reinstall with /TOKEN= alone exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "the new token is written" [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ other" ]
check "AllowedSenders untouched by /TOKEN= alone" \
    [ "$(reg_value "$policy_key" AllowedSenders)" = 'REG_MULTI_SZ 10.1.0.0/16\0192.0.2.5' ]
take_netsh_calls >/dev/null

win 120 "$install_dir_win\\uninstall.exe" /S
check "uninstall exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "install folder removed again" wait_for 60 dir_gone
check "the uninstall leaves the administrator's policy" \
    [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ other" ]
check_netsh "the uninstall deletes the rule again" "$fw_delete"

finish
