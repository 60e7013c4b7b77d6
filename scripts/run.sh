#!/usr/bin/env bash
# Installs what is missing, builds (RelWithDebInfo, in build/) and starts the server.
#
#   scripts/run.sh                 serve at the configured URL when the configuration enables
#                                  the server, else at http://127.0.0.1:6281/mcp
#   scripts/run.sh --url URL       any arguments go to corvelmcpprotocol as they are
#
# Without a session bus (no DBUS_SESSION_BUS_ADDRESS and no $XDG_RUNTIME_DIR/bus), the
# server runs on a bus of its own through dbus-run-session.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/common.sh
. "$here/common.sh"

"$here/install-deps.sh"

build="$corvel_top/build"
corvel_configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVEL_SANITIZE=OFF
# Only the program and what it links: the rest (tests, benches) is `cmake --build build`.
corvel_build "$build" --target corvelmcpprotocol

program="$build/bin/corvelmcpprotocol"
if [ ! -x "$program" ]; then
    echo "run.sh: $program was not built" >&2
    exit 1
fi

# The server exits at once unless its configuration says Enabled=true in [General] (keys
# before any group count as [General] too); with no arguments and no such setting, it gets
# the default URL on the command line instead.
config="${XDG_CONFIG_HOME:-$HOME/.config}/corvelmcpprotocolrc"
enabled() {
    [ -f "$config" ] && awk -F= '
        /^[[:space:]]*\[/ { group = $0; gsub(/[[:space:]]|\[|\]/, "", group); next }
        group == "" || group == "General" {
            key = $1; value = $2
            gsub(/[[:space:]]/, "", key); gsub(/[[:space:]]/, "", value)
            if (key == "Enabled" && tolower(value) == "true") found = 1
        }
        END { exit found ? 0 : 1 }' "$config"
}
args=("$@")
if [ $# -eq 0 ] && ! enabled; then
    args=(--url http://127.0.0.1:6281/mcp)
fi

if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -S "$XDG_RUNTIME_DIR/bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    exec dbus-run-session -- "$program" "${args[@]}"
fi
exec "$program" "${args[@]}"
