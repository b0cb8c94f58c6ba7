#!/bin/sh
# msi_test.sh SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL NETSH_RECORDER WORK_DIR
#
# Builds two MSIs from the given files, an older and the current version,
# then, under Wine's msiexec with a recorder in place of netsh.exe: a wrong
# SENDERS refused before anything changes; the older installed with
# SENDERS, TOKEN and PUBLIC (files, Run value, policy, firewall rule); the
# current one upgrades it in place; the older refused as a downgrade; the
# current one uninstalled (files, Run value and rule gone, policy kept).
# The program itself is not started.
set -u

. "$(dirname "$0")/test-lib.sh"
begin_install_test "$@"
arp_key='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall'

old_version=0.0.1
new_version=$(sed -n 's/^project(korvanel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
build_msi() { # VERSION OUTPUT
    KORVANEL_VERSION=$1 KORVANEL_EXE=$korvanel_exe KORVANEL_SEND_EXE=$send_exe \
        KORVANEL_SETUP_DLL=$setup_dll "$root/installer/make-msi" "$work" "$2" >"$work/make-msi.log" 2>&1 ||
        { cat "$work/make-msi.log" >&2; fatal "the MSI does not build"; }
}
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }

build_msi $old_version "$work/old.msi"
build_msi "$new_version" "$work/korvanel.msi"
old_code=$(product_code "$work/old.msi")
new_code=$(product_code "$work/korvanel.msi")
[ -n "$old_code" ] && [ "$old_code" != "$new_code" ] || fatal "the two MSIs need their own product codes"

# Whatever an earlier, killed run or this one left installed goes.
remove_installation() {
    for msi in old.msi korvanel.msi; do
        win 120 msiexec /x "$work\\$msi" /qn
    done
    rm -rf "$install_dir"
    return 0
}
# Wine's msi removes a key together with the last value it removes from it,
# so in this prefix, where Korvanel's is the only Run value, the uninstall
# takes the Run key with it (on Windows the key holds other values).
# Programs that other tests start here need the key to register themselves.
keep_run_key() { win 60 reg add "$run_key" /f /reg:64; return 0; }
trap 'status=$?; [ $status -eq 0 ] || remove_installation; keep_run_key; remove_policy; restore_netsh; exit $status' EXIT
trap 'exit 130' INT TERM

runs=0
msiexec_run() { # ARGS...: msiexec with a verbose log, $msi_log
    runs=$((runs + 1))
    msi_log="$work/msiexec-$runs.log"
    win 300 msiexec "$@" /qn /l*v "$msi_log"
}
# The log may be UTF-16; dropping the zero bytes leaves its ASCII readable.
log_has() { tr -d '\000' <"$msi_log" | grep -qaF "$1"; }
installed_as() { # PRODUCT_CODE VERSION: registered in Add/Remove Programs
    [ "$(reg_value "$arp_key\\$1" DisplayVersion)" = "REG_SZ $2" ]
}
not_registered() { ! reg_key_exists "$arp_key\\$1"; }

remove_installation
remove_policy
install_netsh_recorder "$netsh_recorder"

# --- refused -----------------------------------------------------------
# Each with the reason the installer's log must give.
for case in "SENDERS=10.1.2.3/16|host bits set; the block is 10.1.0.0/16" \
    "SENDERS=192.0.2.5,,10.0.0.1|SENDERS refused: the sender list has an empty entry" \
    "TOKEN=two words|TOKEN refused: the sender token may hold only"; do
    property=${case%%|*}
    msiexec_run /i "$work\\korvanel.msi" "$property"
    check "$property refused (exit $last_status)" [ "$last_status" -ne 0 ]
    check "$property: the log says why" log_has "${case#*|}"
    check "$property: nothing installed" [ ! -e "$install_dir" ]
    check "$property: product not registered" not_registered "$new_code"
done
check "refused properties write no policy" eval '! reg_key_exists "$policy_key"'
check_netsh "refused properties leave the firewall alone" ""

# --- install -----------------------------------------------------------
senders=10.1.0.0/16,192.0.2.5
token=s3cr3t-Token_1
msiexec_run /i "$work\\old.msi" "SENDERS=$senders" "TOKEN=$token" PUBLIC=1
check "msiexec /i old.msi exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
[ $failures -eq 0 ] || { tail -n 60 "$msi_log" >&2; exit 1; }
check "korvanel.exe installed as built" same_program "$korvanel_exe" "$install_dir/korvanel.exe"
check "korvanel-send.exe installed as built" same_program "$send_exe" "$install_dir/korvanel-send.exe"
check "only the two programs installed" \
    [ "$(ls "$install_dir" | sort | tr '\n' ' ')" = "korvanel-send.exe korvanel.exe " ]
check "Run value Korvanel is REG_EXPAND_SZ with the full path" run_value_is_ours
check "registered as $old_version" installed_as "$old_code" $old_version
check "AllowedSenders is REG_MULTI_SZ, one entry a line" \
    [ "$(reg_value "$policy_key" AllowedSenders)" = 'REG_MULTI_SZ 10.1.0.0/16\0192.0.2.5' ]
check "SenderToken is REG_SZ with the token" [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ $token" ]
# Windows Installer writes "**********" for these in its log; Wine's msi
# ignores the list, so only the list itself can be checked here.
check "the token and the write action's data are hidden from the log" \
    [ "$(msiinfo export "$work/korvanel.msi" Property | tr -d '\r' | sed -n 's/^MsiHiddenProperties\t//p')" = \
        "TOKEN;KorvanelWritePolicy" ]
check_netsh "the rule is scoped to the senders and open in the public profile too" \
    "$fw_delete
$(fw_add domain,private,public "$senders")"

# --- upgrade -----------------------------------------------------------
msiexec_run /i "$work\\korvanel.msi"
check "msiexec /i of the newer MSI exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "the newer version is registered" installed_as "$new_code" "$new_version"
check "the older one is gone" not_registered "$old_code"
check "korvanel.exe still installed" same_program "$korvanel_exe" "$install_dir/korvanel.exe"
check "Run value still ours" run_value_is_ours
check "the upgrade keeps the policy" \
    [ "$(reg_value "$policy_key" AllowedSenders)" = 'REG_MULTI_SZ 10.1.0.0/16\0192.0.2.5' ]
# The older one's removal deletes its rule; the newer one replaces it.
check_netsh "one rule after the upgrade, with the default scope" "$fw_delete
$fw_delete
$(fw_add domain,private any)"

msiexec_run /i "$work\\old.msi"
check "the older MSI is refused as a downgrade (exit $last_status)" [ "$last_status" -ne 0 ]
check "the newer version stays" installed_as "$new_code" "$new_version"
check_netsh "a refused downgrade leaves the rule" ""

# --- uninstall ---------------------------------------------------------
msiexec_run /x "$work\\korvanel.msi"
check "msiexec /x exits 0 (was $last_status)" [ "$last_status" -eq 0 ]
check "install folder removed" [ ! -e "$install_dir" ]
check "Run value removed" reg_value_absent "$run_key" Korvanel
check "no longer registered" not_registered "$new_code"
check "the uninstall leaves the administrator's policy" \
    [ "$(reg_value "$policy_key" SenderToken)" = "REG_SZ $token" ]
check_netsh "the uninstall deletes the rule" "$fw_delete"

finish
