#!/usr/bin/env bash
# Installs what is missing, builds, installs Tallyhawk into a program folder of your own and
# runs it from there together with its local rank and chart service (through the installed
# tallyhawk-launch, which stops the service when Tallyhawk quits). The service answers from the
# daily Tranco top-1M list, downloaded in the background into ~/.local/share/tallyhawk/, and
# from the demo list until that is there. Tallyhawk keeps its database,
# Tallyhawk.sqlite, beside the installed program, so rebuilding or cleaning the source tree
# never touches it. The launcher and icon are registered for your desktop's menu.
#
# Settings, from the environment:
#   TALLYHAWK_PREFIX         the program folder (~/.local/opt/tallyhawk)
#   TALLYHAWK_SERVICES_PORT  port of the local service (8780)
#   TALLYHAWK_SERVICES_LIST_URL  address of the list (https://tranco-list.eu/top-1m.csv.zip);
#                                set empty to download nothing
#   TALLYHAWK_SERVICES_LIST  a list file of your own to answer from instead
set -euo pipefail

# A list given by a relative path is meant from where the script was started, not from the
# repository root it moves to.
if [[ -n "${TALLYHAWK_SERVICES_LIST:-}" && "$TALLYHAWK_SERVICES_LIST" != /* ]]; then
    export TALLYHAWK_SERVICES_LIST="$PWD/$TALLYHAWK_SERVICES_LIST"
fi
cd "$(dirname "$0")/.."

PREFIX=${TALLYHAWK_PREFIX:-$HOME/.local/opt/tallyhawk}

# Tallyhawk is a desktop program: without a display Qt would fail deep inside start-up.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    echo "Run it from a desktop session, or set QT_QPA_PLATFORM (for example offscreen)." >&2
    exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHAWK_SANITIZE=OFF \
    -DTALLYHAWK_TESTS=OFF -DTALLYHAWK_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" >/dev/null
cmake --build build -j"$(nproc)"
cmake --install build --prefix "$PREFIX" >/dev/null

# Earlier versions of this script kept the database in build/bin/: the first run from the
# program folder carries that history over (build/bin/ keeps its copy).
if [[ -f build/bin/Tallyhawk.sqlite && ! -e "$PREFIX/bin/Tallyhawk.sqlite" ]]; then
    cp -p build/bin/Tallyhawk.sqlite "$PREFIX/bin/Tallyhawk.sqlite"
    echo "run.sh: copied build/bin/Tallyhawk.sqlite to $PREFIX/bin/"
fi

# The desktop's menu finds the launcher and its icon in the user's own data folder.
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
for desktop in "$PREFIX"/share/applications/*.desktop; do
    install -D -m 644 "$desktop" "$data_home/applications/$(basename "$desktop")"
done
for icon in "$PREFIX"/share/icons/hicolor/scalable/apps/*.svg; do
    install -D -m 644 "$icon" "$data_home/icons/hicolor/scalable/apps/$(basename "$icon")"
done
if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data_home/applications" || true
fi

echo "run.sh: Tallyhawk is installed in $PREFIX; its database is $PREFIX/bin/Tallyhawk.sqlite"
exec "$PREFIX/bin/tallyhawk-launch" "$@"
