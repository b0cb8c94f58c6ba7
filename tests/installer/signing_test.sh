#!/bin/sh
# signing_test.sh SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL WORK_DIR
#
# With a throw-away CA and a code-signing certificate from it: the setup,
# the MSI and the programs inside the MSI are signed, and the signatures
# hold against that CA and not against another. Without a certificate both
# packages build, unsigned. A key with a password opens with SIGN_PASS and
# not with a wrong one. A certificate without its key is refused.
# (The installed programs and uninstaller of the NSIS setup are checked by
# the installer test, which installs a signed setup.)
set -u

[ $# -eq 5 ] || { echo "usage: $0 SOURCE_DIR KORVANEL_EXE KORVANEL_SEND_EXE SETUP_DLL WORK_DIR" >&2; exit 2; }
. "$(dirname "$0")/test-lib.sh"
root=$(abs "$1")
export KORVANEL_EXE KORVANEL_SEND_EXE KORVANEL_SETUP_DLL
KORVANEL_EXE=$(abs "$2")
KORVANEL_SEND_EXE=$(abs "$3")
KORVANEL_SETUP_DLL=$(abs "$4")
work=$5

rm -rf "$work"
mkdir -p "$work"
make_test_certificate
ca="$work/pki/ca.pem"
# A second CA, which signed nothing here.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/other-key.pem" -out "$work/other-ca.pem" \
    -days 2 -subj "/CN=Some other CA" >/dev/null 2>&1 || fatal "no second CA"
unsigned() { # FILE: osslsigncode finds no signature at all
    ! osslsigncode verify -in "$1" >"$work/verify.log" 2>&1 && grep -qi "no signature" "$work/verify.log"
}

# --- signed ------------------------------------------------------------
export SIGN_CERT="$work/pki/sign-cert.pem" SIGN_KEY="$work/pki/sign-key.pem"
"$root/installer/make-installer" "$work" "$work/signed/korvanel-setup.exe" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fatal "the signed setup does not build"; }
"$root/installer/make-msi" "$work" "$work/signed/korvanel.msi" >"$work/build.log" 2>&1 ||
    { cat "$work/build.log" >&2; fatal "the signed MSI does not build"; }
msiextract -C "$work/signed/files" "$work/signed/korvanel.msi" >/dev/null 2>&1 ||
    fatal "the MSI's files cannot be extracted"
for file in korvanel-setup.exe korvanel.msi files/Korvanel/korvanel.exe files/Korvanel/korvanel-send.exe; do
    path=$(find "$work/signed" -path "*$file" | head -n 1)
    check "$file is signed by the test CA" signed_by "${path:-$work/signed/$file}" "$ca"
    check "$file does not verify against another CA" eval '! signed_by "${path:-$work/signed/$file}" "$work/other-ca.pem"'
done
check "the signer is the test certificate" grep -q "Korvanel test signer" "$work/verify.log"

# --- a key with a password ----------------------------------------------
openssl pkcs8 -topk8 -in "$SIGN_KEY" -out "$work/key-with-password.pem" -passout pass:test-password \
    >/dev/null 2>&1 || fatal "cannot encrypt the test key"
SIGN_KEY="$work/key-with-password.pem" SIGN_PASS=test-password \
    "$root/installer/make-msi" "$work" "$work/password/korvanel.msi" >"$work/build.log" 2>&1
check "SIGN_PASS opens a key with a password" signed_by "$work/password/korvanel.msi" "$ca"
SIGN_KEY="$work/key-with-password.pem" SIGN_PASS=wrong \
    "$root/installer/make-msi" "$work" "$work/password/wrong.msi" >"$work/build.log" 2>&1
status=$?
check "a wrong SIGN_PASS fails the build (exit $status)" [ "$status" -ne 0 ]
check "and leaves no MSI" [ ! -e "$work/password/wrong.msi" ]

# --- not signed --------------------------------------------------------
unset SIGN_CERT SIGN_KEY
"$root/installer/make-installer" "$work" "$work/plain/korvanel-setup.exe" >"$work/build.log" 2>&1
check "without a certificate the setup builds (exit $?)" [ -f "$work/plain/korvanel-setup.exe" ]
"$root/installer/make-msi" "$work" "$work/plain/korvanel.msi" >"$work/build.log" 2>&1
check "without a certificate the MSI builds" [ -f "$work/plain/korvanel.msi" ]
check "the plain setup is not signed" unsigned "$work/plain/korvanel-setup.exe"
check "the plain MSI is not signed" unsigned "$work/plain/korvanel.msi"

# --- a certificate without its key --------------------------------------
SIGN_CERT="$work/pki/sign-cert.pem" "$root/installer/make-installer" "$work" "$work/nokey/setup.exe" \
    >"$work/build.log" 2>&1
status=$?
check "SIGN_CERT without SIGN_KEY fails (exit $status)" [ "$status" -ne 0 ]
check "and says what is missing" grep -q "SIGN_KEY" "$work/build.log"
check "and leaves no setup" [ ! -e "$work/nokey/setup.exe" ]

finish
