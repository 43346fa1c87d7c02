#!/usr/bin/env bash
# Reloading a list of a million lines under load: the worst rank reply latency while the list
# is replaced, beside the same run without a reload and beside nginx serving the same bytes
# (the floor: what the machine's scheduling alone costs under this load), and the service's
# memory afterwards beside a fresh start with the new list. Not part of the test suite.
#
#   bash bench/services/reload.sh
#
# Needs a Release build and nginx and wrk, as replies.sh. Settings, from the environment:
# SERVICE_BIN (build-rel/bin/tallyhawk-services), LINES (1000000), DURATION (10s),
# SERVICE_PORT (18780)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/services/common.sh

LINES=${LINES:-1000000}
DURATION=${DURATION:-10s}

need_tools
work=$(mktemp -d)
trap 'stop_all; rm -rf "$work"' EXIT

# Two lists of the same domains, ranked differently.
make_list() { # first-rank
    awk -v lines="$LINES" -v first="$1" 'BEGIN {
        for (i = 1; i <= lines; i++)
            printf "%d,site%d-%d.example%d.com\n", first + i - 1, i, (i * 7919) % 1000003, i % 97
    }'
}
make_list 1 >"$work/list-a.csv"
make_list 11 >"$work/list-b.csv"
site="site500-$(((500 * 7919) % 1000003)).example$((500 % 97)).com"
request="http://127.0.0.1:$SERVICE_PORT/data?cli=10&url=$site"

# The 99th percentile and the worst latency wrk saw, in milliseconds.
latencies() {
    awk 'function ms(text,   value, unit) {
            value = text; unit = text; sub(/[0-9.]+/, "", unit); sub(/[a-z]+$/, "", value)
            if (unit == "us") return value / 1000
            if (unit == "s") return value * 1000
            return value
        }
        $1 == "Latency" && worst == "" { worst = ms($4) }
        $1 == "99%" { p99 = ms($2) }
        END { printf "%10.2f %10.2f\n", p99, worst }'
}
rank_of_site() {
    curl -s "$request" | sed -n 's/.*TEXT="\([0-9]*\)".*/\1/p'
}

cp "$work/list-a.csv" "$work/top-sites.csv"
start_service "$work" "$work/top-sites.csv" 2
curl -s "$request" >"$work/reply"
start_nginx "$work" 2 "$work/reply" text/xml
floor=$(wrk -t2 -c50 -d"$DURATION" --latency "http://127.0.0.1:$NGINX_PORT/data" | latencies)
stop_nginx
quiet=$(wrk -t2 -c50 -d"$DURATION" --latency "$request" | latencies)

# The same run, with the list replaced a third of the way in.
wrk -t2 -c50 -d"$DURATION" --latency "$request" >"$work/wrk-reload.txt" &
wrk_pid=$!
sleep "$(awk -v d="${DURATION%s}" 'BEGIN { print d / 3 }')"
cp "$work/list-b.csv" "$work/next.csv"
mv "$work/next.csv" "$work/top-sites.csv"
wait "$wrk_pid"
reloading=$(latencies <"$work/wrk-reload.txt")
rank=$(rank_of_site)
[[ "$rank" == "510" ]] || echo "reload.sh: the list was not reloaded during the run (rank $rank)" >&2
sleep 2
after_reload=$(rss_kb "$service_pid")
stop_service

start_service "$work" "$work/list-b.csv" 2
wrk -t2 -c50 -d2s "$request" >/dev/null
fresh=$(rss_kb "$service_pid")
stop_service

echo "list: $LINES lines; wrk -t2 -c50 -d$DURATION; service --workers 2, nginx 2 workers"
printf '%-38s %10s %10s\n' "latency, ms" "99%" "worst"
printf '%-38s %s\n' "nginx, same bytes (floor)" "$floor" "service, no reload" "$quiet" \
    "service, list reloaded during the run" "$reloading"
printf '%-38s %10.1f MB\n' "memory after the reload" "$(awk -v k="$after_reload" 'BEGIN { print k / 1024 }')" \
    "memory of a fresh start, new list" "$(awk -v k="$fresh" 'BEGIN { print k / 1024 }')"
awk -v a="$after_reload" -v f="$fresh" \
    'BEGIN { printf "memory after reload / fresh start: %.2f (goal <= 1.10)\n", a / f }'
echo "goal: worst latency during the reload <= 20 ms"
