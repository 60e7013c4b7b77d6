#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, and nothing when it is
# all there already. Runs apt-get through sudo when not root.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")

packages=(
    cmake ninja-build pkg-config g++ git
    qt6-base-dev qt6-base-dev-tools qt6-httpserver-dev qt6-websockets-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-qpa-plugins
    libqt6sql6-sqlite libgl-dev
    libical-dev libicu-dev libgmime-3.0-dev libxml2-dev qtkeychain-qt6-dev libsqlite3-dev sqlite3
    libcurl4-openssl-dev openssl python3-aiosmtpd
    dbus dbus-bin dbus-daemon gnome-keyring libsecret-tools tzdata
    clang libclang-rt-dev
    khal khard
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
# Node.js (with npm) runs the end-to-end tests; a machine that has it already keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "install-deps.sh: missing packages (${missing[*]}) and no sudo to install them; run as root" >&2
            exit 1
        fi
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The end-to-end tests need Node's test runner and reporters (Node 18.17 or later).
if ! node -e 'const [major, minor] = process.versions.node.split(".").map(Number); process.exit(major > 18 || (major === 18 && minor >= 17) ? 0 : 1)'; then
    echo "install-deps.sh: Node $(node --version) is too old for the end-to-end tests (18.17 or later needed)" >&2
fi

# The end-to-end tests' npm packages, exactly as the lock file pins them.
e2e="$top/tests/e2e"
if [ -f "$e2e/package-lock.json" ]; then
    stamp="$e2e/node_modules/.corvel-lock-stamp"
    if [ ! -f "$stamp" ] || ! cmp -s "$e2e/package-lock.json" "$stamp"; then
        (cd "$e2e" && npm ci --no-audit --no-fund --loglevel=error)
        cp "$e2e/package-lock.json" "$stamp"
    fi
fi
