#!/usr/bin/env bash
# Installs the Debian 12 packages Tallyhawk needs, skipping those already present; --tests adds
# what the tests need, --bench what the benchmarks need.
set -euo pipefail

PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev libqt6sql6-sqlite libgl-dev
    qt6-httpserver-dev qt6-websockets-dev
    libsqlite3-dev sqlite3
    libpsl-dev publicsuffix libarchive-dev libmicrohttpd-dev zlib1g-dev
    fonts-dejavu-core
    libqt6svg6
)
for option in "$@"; do
    case "$option" in
    --tests)
        # A real X server and window manager, and the checkers of an installation.
        PACKAGES+=(xvfb openbox x11-utils xdotool desktop-file-utils appstream)
        ;;
    --bench)
        PACKAGES+=(nginx-light wrk)
        ;;
    esac
done

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
    SUDO=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
