#!/usr/bin/env bash
# Installs what is missing, builds, starts the local rank and chart service on loopback with
# the demo list, and runs Tallyhawk against it. The service stops when Tallyhawk quits.
#
# Settings, from the environment:
#   TALLYHAWK_SERVICES_PORT  port of the local service (8780)
#   TALLYHAWK_SERVICES_LIST  top-sites list it answers from (data/demo-top-sites.csv)
set -euo pipefail

# A list given by a relative path is meant from where the script was started, not from the
# repository root it moves to.
LIST=${TALLYHAWK_SERVICES_LIST:-}
if [[ -n "$LIST" && "$LIST" != /* ]]; then
    LIST="$PWD/$LIST"
fi
cd "$(dirname "$0")/.."

PORT=${TALLYHAWK_SERVICES_PORT:-8780}
LIST=${LIST:-data/demo-top-sites.csv}

# Tallyhawk is a desktop program: without a display Qt would fail deep inside start-up.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    echo "Run it from a desktop session, or set QT_QPA_PLATFORM (for example offscreen)." >&2
    exit 1
fi

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYHAWK_SANITIZE=OFF \
    -DTALLYHAWK_TESTS=OFF -DTALLYHAWK_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"

# The service logs to this terminal for as long as it runs: what it loaded, and later any
# reload of a changed list or why one failed.
build/bin/tallyhawk-services --list "$LIST" --port "$PORT" --bind 127.0.0.1 &
service_pid=$!
stop_service() {
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
}
trap stop_service EXIT
trap 'exit 130' INT TERM HUP

# Waits until the service answers a rank request, or gives up when it has quit.
service_answers() {
    local status=""
    { exec 3<>"/dev/tcp/127.0.0.1/$PORT"; } 2>/dev/null || return 1
    printf 'GET /data?cli=10&url=example.com HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&3
    IFS= read -r -t 2 status <&3 || true
    exec 3<&-
    [[ "$status" == "HTTP/1.1 200"* ]]
}
for _ in $(seq 1 100); do
    if ! kill -0 "$service_pid" 2>/dev/null; then
        echo "run.sh: tallyhawk-services did not start (its message is above)" >&2
        exit 1
    fi
    service_answers && break
    sleep 0.1
done
if ! service_answers; then
    echo "run.sh: tallyhawk-services does not answer on 127.0.0.1:$PORT" >&2
    exit 1
fi

endpoint="http://127.0.0.1:$PORT"
TALLYHAWK_RANK_SERVICE="$endpoint" \
    TALLYHAWK_CHART_SERVICE="$endpoint" \
    TALLYHAWK_SITEINFO_SERVICE="$endpoint" \
    build/bin/tallyhawk "$@"
