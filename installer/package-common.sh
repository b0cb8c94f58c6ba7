# Sourced by make-installer and make-msi: finds the programs, reads the
# version, and stages stripped (and, when a certificate is given, signed)
# copies of them.
#
# Environment:
#   KORVANEL_EXE, KORVANEL_SEND_EXE, KORVANEL_SETUP_DLL
#                     the files to package, instead of those found in the
#                     Windows build directory (at its top or in bin/)
#   KORVANEL_VERSION  the version to stamp, instead of the project's
#   SIGN_CERT         certificate to sign with: PEM or DER with SIGN_KEY, or a
#                     PKCS#12 file (.pfx, .p12) holding the key too
#   SIGN_KEY          the certificate's private key (PEM or DER)
#   SIGN_PASS         the key's or PKCS#12 file's password, if it has one
#   SIGN_TIMESTAMP    an RFC 3161 time-stamping server's URL, if wanted

installer_dir=$(cd "$(dirname "$0")" && pwd)
source_root=$(dirname "$installer_dir")

find_built() { # BUILD_DIR FILE
    for candidate in "$1/$2" "$1/bin/$2"; do
        [ -f "$candidate" ] && { echo "$candidate"; return 0; }
    done
    echo "$(basename "$0"): $2 not found in $1 or $1/bin" >&2
    return 1
}

# The project version from CMakeLists.txt, or KORVANEL_VERSION.
project_version() {
    local version
    version=${KORVANEL_VERSION:-$(sed -n 's/^project(korvanel VERSION \([0-9.]*\).*/\1/p' "$source_root/CMakeLists.txt")}
    case $version in
    [0-9]*.[0-9]*.[0-9]*) echo "$version" ;;
    *) echo "$(basename "$0"): no version (KORVANEL_VERSION or the project's)" >&2; return 1 ;;
    esac
}

need_tool() { # COMMAND PACKAGE
    command -v "$1" >/dev/null || { echo "$(basename "$0"): $1 missing (run scripts/setup)" >&2; exit 1; }
}

signing_wanted() { [ -n "${SIGN_CERT:-}" ]; }

check_signing_inputs() {
    signing_wanted || return 0
    need_tool osslsigncode
    [ -f "$SIGN_CERT" ] || { echo "$(basename "$0"): SIGN_CERT $SIGN_CERT does not exist" >&2; exit 1; }
    case $SIGN_CERT in
    *.pfx | *.p12) ;;
    *) [ -n "${SIGN_KEY:-}" ] && [ -f "$SIGN_KEY" ] ||
        { echo "$(basename "$0"): SIGN_CERT needs SIGN_KEY, the private key's file" >&2; exit 1; } ;;
    esac
}

# Signs FILE in place with Authenticode (SHA-256) when SIGN_CERT is set;
# does nothing otherwise. DESCRIPTION is what Windows shows as the signed
# program's name.
sign_file() { # FILE DESCRIPTION
    signing_wanted || return 0
    set -- "$1" "$2"
    case $SIGN_CERT in
    *.pfx | *.p12) set -- "$@" -pkcs12 "$SIGN_CERT" ;;
    *) set -- "$@" -certs "$SIGN_CERT" -key "$SIGN_KEY" ;;
    esac
    # The password through a file only we can read: a command line is
    # visible to every process on the machine.
    local pass_file=
    if [ -n "${SIGN_PASS:-}" ]; then
        pass_file=$(mktemp)
        chmod 600 "$pass_file"
        printf '%s' "$SIGN_PASS" >"$pass_file"
        set -- "$@" -readpass "$pass_file"
    fi
    [ -n "${SIGN_TIMESTAMP:-}" ] && set -- "$@" -ts "$SIGN_TIMESTAMP"
    local file=$1 description=$2 status=0
    shift 2
    osslsigncode sign "$@" -h sha256 -n "$description" -i "https://korvanel.invalid/" \
        -in "$file" -out "$file.signed" >"$file.sign-log" 2>&1 || status=$?
    [ -z "$pass_file" ] || rm -f "$pass_file"
    if [ $status -ne 0 ]; then
        cat "$file.sign-log" >&2
        rm -f "$file.signed" "$file.sign-log"
        return 1
    fi
    rm -f "$file.sign-log"
    mv -f "$file.signed" "$file"
}

# Copies the programs from BUILD_DIR (or the KORVANEL_* files) into STAGE:
# stripped, since the build's debug information would make them eight times
# larger and is of no use on a user's machine, and signed when asked.
stage_programs() { # BUILD_DIR STAGE
    local korvanel send setup_dll
    korvanel=${KORVANEL_EXE:-$(find_built "$1" korvanel.exe)} || exit 1
    send=${KORVANEL_SEND_EXE:-$(find_built "$1" korvanel-send.exe)} || exit 1
    setup_dll=${KORVANEL_SETUP_DLL:-$(find_built "$1" korvanel-setup.dll)} || exit 1
    for f in "$korvanel" "$send" "$setup_dll"; do
        [ -f "$f" ] || { echo "$(basename "$0"): $f does not exist" >&2; exit 1; }
    done
    local strip=x86_64-w64-mingw32-strip
    need_tool $strip
    $strip -o "$2/korvanel.exe" "$korvanel"
    $strip -o "$2/korvanel-send.exe" "$send"
    $strip -o "$2/korvanel-setup.dll" "$setup_dll"
    sign_file "$2/korvanel.exe" "Korvanel"
    sign_file "$2/korvanel-send.exe" "Korvanel sender's tool"
    sign_file "$2/korvanel-setup.dll" "Korvanel setup"
}

abs_path() { (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")"); }
