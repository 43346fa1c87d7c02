#!/usr/bin/env bash
# Charts per second over HTTP from tallyhawk-services, with one and two workers, beside the
# rate bench_services_chart draws and encodes the same chart in one process (the floor).
# Not part of the test suite.
#
#   bash bench/services/charts.sh
#
# Needs a Release build and wrk, as replies.sh. Settings, from the environment:
# SERVICE_BIN (build-rel/bin/tallyhawk-services), CHART_BIN (build-rel/bin/bench_services_chart),
# DURATION (10s), SERVICE_PORT (18780)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/services/common.sh

CHART_BIN=${CHART_BIN:-build-rel/bin/bench_services_chart}
DURATION=${DURATION:-10s}

need_tools
work=$(mktemp -d)
trap 'stop_all; rm -rf "$work"' EXIT

# The program's request for a site with 100 logged days, as bench_services_chart draws it.
ranks=$(awk 'BEGIN { for (d = 0; d < 100; d++) printf "%s%d", (d ? "," : ""), 1000 + (d * 37 % 200) - 100 }')
query="cht=lc&chtt=Site+Name&chts=000000,12&chxt=x,y&chs=500x250&chma=40,5,10,15&chco=00FF00"
query+="&chds=1099,900&chxl=0:%7C2013-01-01%7C2013-04-10%7C1:%7C1099%7C1061%7C1023%7C985%7C947%7C900"
query+="&chxs=1N*sz0*,000000,11,0,lt&chd=t:$ranks"

echo "program's chart of 100 points, 500x250; wrk -t2 -c8 -d$DURATION"
QT_QPA_PLATFORM=offscreen "$CHART_BIN" 20 2>/dev/null | sed -n '/in this process/,$p'
for workers in 1 2; do
    start_service "$work" data/demo-top-sites.csv "$workers"
    rate=$(wrk -t2 -c8 -d"$DURATION" "http://127.0.0.1:$SERVICE_PORT/chart?$query" |
        awk '/^Requests\/sec:/ { print $2 }')
    printf '  service, %d worker(s) %8.1f charts/s over HTTP\n' "$workers" "$rate"
    stop_service
done
