#!/usr/bin/env bash
# Rank replies per second from tallyhawk-services, beside nginx serving a static file of the
# same bytes, both on loopback and both measured with wrk. Not part of the test suite.
#
#   bash bench/services/replies.sh
#
# Needs a Release build (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build)
# and nginx and wrk (bash scripts/install-deps.sh --bench). Settings, from the environment:
#   SERVICE_BIN (build/bin/tallyhawk-services), DURATION (10s), CONNECTIONS (50), THREADS (2),
#   NGINX_WORKERS (1: the service answers on one thread), SERVICE_PORT (18780), NGINX_PORT (18781)
set -euo pipefail
cd "$(dirname "$0")/../.."

SERVICE_BIN=${SERVICE_BIN:-build/bin/tallyhawk-services}
DURATION=${DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-50}
THREADS=${THREADS:-2}
NGINX_WORKERS=${NGINX_WORKERS:-1}
SERVICE_PORT=${SERVICE_PORT:-18780}
NGINX_PORT=${NGINX_PORT:-18781}
REQUEST="/data?cli=10&url=www.seomoz.org/"

for tool in nginx wrk curl; do
    if ! command -v "$tool" >/dev/null; then
        echo "replies.sh: $tool is missing; run: bash scripts/install-deps.sh --bench" >&2
        exit 1
    fi
done
if [[ ! -x "$SERVICE_BIN" ]]; then
    echo "replies.sh: no $SERVICE_BIN; build it first (Release)" >&2
    exit 1
fi

work=$(mktemp -d)
service_pid=""
nginx_pid=""
cleanup() {
    [[ -n "$nginx_pid" ]] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    [[ -n "$service_pid" ]] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
    for _ in $(seq 1 100); do
        curl -sf -o /dev/null "$1" && return 0
        sleep 0.1
    done
    echo "replies.sh: nothing answers at $1" >&2
    return 1
}

QT_LOGGING_RULES="tallyhawk.services.info=false" \
    "$SERVICE_BIN" --list data/demo-top-sites.csv --port "$SERVICE_PORT" 2>"$work/service.log" &
service_pid=$!
wait_for "http://127.0.0.1:$SERVICE_PORT$REQUEST"

# nginx answers the same request line with the very bytes the service sent.
mkdir -p "$work/www"
curl -s "http://127.0.0.1:$SERVICE_PORT$REQUEST" >"$work/www/data"
chmod 755 "$work" "$work/www"
chmod 644 "$work/www/data"
cat >"$work/nginx.conf" <<CONF
worker_processes $NGINX_WORKERS;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    types { }
    default_type text/xml;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    server {
        listen 127.0.0.1:$NGINX_PORT;
        root $work/www;
        location / { try_files /data =404; }
    }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" -e "$work/nginx-error.log" &
nginx_pid=$!
wait_for "http://127.0.0.1:$NGINX_PORT$REQUEST"

rate() {
    wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" "$1" | awk '/^Requests\/sec:/ { print $2 }'
}

echo "reply: $(wc -c <"$work/www/data") bytes; wrk -t$THREADS -c$CONNECTIONS -d$DURATION;" \
    "nginx workers: $NGINX_WORKERS"
service_rate=$(rate "http://127.0.0.1:$SERVICE_PORT$REQUEST")
nginx_rate=$(rate "http://127.0.0.1:$NGINX_PORT$REQUEST")
printf '%-22s %12s\n' "tallyhawk-services" "$service_rate/s" "nginx (static file)" "$nginx_rate/s"
awk -v s="$service_rate" -v n="$nginx_rate" \
    'BEGIN { printf "service/nginx: %.2f (target >= 0.50)\n", s / n }'
