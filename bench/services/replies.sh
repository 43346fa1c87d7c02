#!/usr/bin/env bash
# Rank replies per second from tallyhawk-services beside nginx serving a static file of the
# same bytes, both on loopback and both measured with wrk, for one and two workers (service
# --workers, nginx worker_processes) and two wrk set-ups. Not part of the test suite.
#
#   bash bench/services/replies.sh
#
# Needs a Release build (cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build
# build-rel) and nginx and wrk (bash scripts/install-deps.sh --bench). Settings, from the
# environment: SERVICE_BIN (build-rel/bin/tallyhawk-services), DURATION (5s), ROUNDS (3: the
# two servers take turns, and each one's best round counts, which evens out other load on the
# machine), SETUPS ("1:10 2:50": wrk threads:connections), WORKERS ("1 2"), SERVICE_PORT
# (18780), NGINX_PORT (18781)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/services/common.sh

DURATION=${DURATION:-5s}
ROUNDS=${ROUNDS:-3}
SETUPS=${SETUPS:-"1:10 2:50"}
WORKERS=${WORKERS:-"1 2"}
REQUEST="/data?cli=10&url=www.seomoz.org/"

need_tools
work=$(mktemp -d)
trap 'stop_all; rm -rf "$work"' EXIT

rate() { # threads connections url
    wrk -t"$1" -c"$2" -d"$DURATION" "$3" | awk '/^Requests\/sec:/ { print $2 }'
}
best() { # current candidate
    awk -v a="$1" -v b="$2" 'BEGIN { print (b > a ? b : a) }'
}

# The bytes nginx serves are the service's own reply.
start_service "$work" data/demo-top-sites.csv 1
curl -s "http://127.0.0.1:$SERVICE_PORT$REQUEST" >"$work/reply"
stop_service

echo "reply: $(wc -c <"$work/reply") bytes; wrk -d$DURATION, best of $ROUNDS; request $REQUEST"
printf '%-8s %-8s %16s %16s %8s\n' "wrk" "workers" "service req/s" "nginx req/s" "ratio"
for workers in $WORKERS; do
    start_service "$work" data/demo-top-sites.csv "$workers"
    start_nginx "$work" "$workers" "$work/reply" text/xml
    for setup in $SETUPS; do
        threads=${setup%%:*}
        connections=${setup##*:}
        service_rate=0
        nginx_rate=0
        for _ in $(seq 1 "$ROUNDS"); do
            service_rate=$(best "$service_rate" \
                "$(rate "$threads" "$connections" "http://127.0.0.1:$SERVICE_PORT$REQUEST")")
            nginx_rate=$(best "$nginx_rate" \
                "$(rate "$threads" "$connections" "http://127.0.0.1:$NGINX_PORT$REQUEST")")
        done
        awk -v w="-t$threads -c$connections" -v k="$workers" -v s="$service_rate" \
            -v n="$nginx_rate" 'BEGIN { printf "%-8s %-8s %16.0f %16.0f %8.2f\n", w, k, s, n, s / n }'
    done
    stop_nginx
    stop_service
done
echo "goal: ratio >= 0.80 with 2 workers and wrk -t2 -c50"
