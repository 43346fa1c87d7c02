#!/usr/bin/env bash
# The installed launcher and the list it keeps: the program starts at once however the list
# publisher behaves, the service answers from the demo list until a download has succeeded and
# from the downloaded list afterwards without a restart, /status says which and why, an empty
# TALLYHAWK_SERVICES_LIST_URL downloads nothing, TALLYHAWK_SERVICES_HISTORY_URL names the archive
# of past ranks (empty: none), a service that can't be started is reported to
# the program in TALLYHAWK_SERVICES_ERROR, and a service is never stopped while a copy of the
# program uses it. The publisher on 127.0.0.1 stands in for the list's default address.
#
# Usage: tst_launcher.sh BUILD_DIR LIST_PUBLISHER
set -euo pipefail

build=$1
publisher_bin=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
started=()
cleanup() {
    local pid
    # The programs first: a launcher keeps its service while its program runs.
    for pid in "${started[@]}"; do
        program_of "$pid" && kill "$program" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$prefix" "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -f "$work/launcher.log" ]]; then
        echo "The launchers' and services' log:" >&2
        cat "$work/launcher.log" >&2
    fi
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
launcher=$prefix/bin/tallyhawk-launch
# Nothing here reaches beyond this machine, nor the user's own folders.
export QT_QPA_PLATFORM=offscreen HOME=$work/home XDG_DATA_HOME=$work/data
export TALLYHAWK_SERVICES_HISTORY_URL=
unset TALLYHAWK_SERVICES_LIST TALLYHAWK_SERVICES_ERROR
mkdir -p "$HOME"
list_file=$XDG_DATA_HOME/tallyhawk/top-1m.csv

# Waits up to the given tenths of a second for a condition given as a command.
wait_for() {
    local tenths=$1
    shift
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A GET on the service; prints the body.
get() {
    local line body=""
    { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
    printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
    while IFS= read -r -t 5 line <&3; do
        [[ "$line" == $'\r' ]] && break
    done
    body=$(timeout 5 cat <&3 || true)
    exec 3<&-
    printf '%s' "$body"
}
answers() { get /status >/dev/null; }
not_answering() { ! answers; }
status_has() { get /status | grep -qF "$1"; }
rank_of() { get "/data?cli=10&url=$1" | sed -n 's/.*TEXT="\([0-9]*\)".*/\1/p'; }

free_port() {
    port=$((20000 + RANDOM % 40000))
    while answers; do
        port=$((20000 + RANDOM % 40000))
    done
}

# Starts the publisher with the given options; sets publisher_port.
start_publisher() {
    local out=$work/publisher-$RANDOM.out
    "$publisher_bin" "$@" "$work/new.csv" >"$out" &
    started+=($!)
    wait_for 100 grep -q '^port ' "$out" || fail "the list publisher did not start"
    publisher_port=$(sed -n 's/^port //p' "$out")
}

# The pids of a process's children with a name (as /proc shows it, cut at 15 characters).
children_of() {
    local stat pid comm ppid
    for stat in /proc/[0-9]*/stat; do
        read -r pid comm _ ppid _ 2>/dev/null <"$stat" || continue
        [[ "$ppid" == "$1" && "$comm" == "($2)" ]] && echo "$pid"
    done
    return 0
}
# Sets the variable named third to the first such child; false when there is none.
first_child() {
    local pids
    pids=$(children_of "$1" "$2")
    [[ -n "$pids" ]] || return 1
    printf -v "$3" '%s' "${pids%%$'\n'*}"
}
# The program a launcher runs: its child named tallyhawk; sets program.
program_of() { first_child "$1" tallyhawk program; }

# Starts the launcher with extra environment; sets launcher and program, and fails unless the
# program runs within 5 seconds (on a loaded machine under the sanitizers too; what shows that it
# waits for no download is the first case, which finds that download still under way).
start_launcher() {
    local start
    start=$(now_ms)
    env TALLYHAWK_SERVICES_PORT="$port" "$@" "$launcher" 2>>"$work/launcher.log" &
    launcher_pid=$!
    started+=("$launcher_pid")
    wait_for 100 program_of "$launcher_pid" || fail "the launcher did not start the program"
    local took=$(($(now_ms) - start))
    ((took < 5000)) || fail "the program started $took ms after the launcher"
}
stop_program() {
    kill "$program"
    wait "$launcher_pid" 2>/dev/null || true
}
environment_of() { tr '\0' '\n' <"/proc/$1/environ"; }
# Every program a launcher runs, one pid a line.
programs_of() { children_of "$1" tallyhawk; }

printf '1,example.com\n2,newcomer.example\n3,another.example\n' >"$work/new.csv"

# 1. The publisher pauses half-way: the program starts at once, the service answers from the
#    demo list and says the first download is under way, then takes the list over.
free_port
start_publisher --pause-ms 15000
start_launcher TALLYHAWK_SERVICES_LIST_URL="http://127.0.0.1:$publisher_port/top-1m.csv.zip"
status_has '"list":"demo"' || fail "the service does not answer from the demo list: $(get /status)"
status_has '"download":"pending"' || fail "no download under way: $(get /status)"
[[ "$(rank_of seomoz.org)" -gt 0 ]] || fail "no rank from the demo list"
environment_of "$program" | grep -q '^TALLYHAWK_SERVICES_ERROR=' &&
    fail "the program was told of an error though the service started"
wait_for 300 status_has '"list":"downloaded"' || fail "the download never answered: $(get /status)"
status_has '"download":"ok"' || fail "the download is not reported ok: $(get /status)"
[[ "$(rank_of newcomer.example)" == 2 ]] || fail "ranks don't come from the downloaded list"
[[ -f "$list_file" ]] || fail "the list is not kept in $list_file"
stop_program
wait_for 300 not_answering || fail "the service still answers after the program quit"

# 2. A failed first download: the demo list answers, and /status says why.
rm -f "$list_file"
free_port
start_publisher --status 404
start_launcher TALLYHAWK_SERVICES_LIST_URL="http://127.0.0.1:$publisher_port/top-1m.csv.zip"
wait_for 300 status_has '"download":"failed"' || fail "the failure is not reported: $(get /status)"
status_has '"list":"demo"' || fail "the demo list does not answer after a failure"
status_has '"error":"' || fail "no reason for the failure: $(get /status)"
stop_program

# 3. An empty address: nothing is downloaded, and the demo list answers.
free_port
start_launcher TALLYHAWK_SERVICES_LIST_URL=
status_has '"download":"off"' || fail "downloads are not off: $(get /status)"
status_has '"list":"demo"' || fail "the demo list does not answer"
[[ ! -e "$list_file" ]] || fail "a list was downloaded"
stop_program

# 3b. Past ranks: the service asks the archive TALLYHAWK_SERVICES_HISTORY_URL names (a closed
#     port here), none when it is empty, and the Tranco archive when it is unset (only looked
#     at here, never asked).
service_of() { first_child "$1" tallyhawk-servi service; }
service_command() { tr '\0' ' ' <"/proc/$service/cmdline"; }
free_port
start_launcher TALLYHAWK_SERVICES_LIST_URL= TALLYHAWK_SERVICES_HISTORY_URL=http://127.0.0.1:9
wait_for 100 answers || fail "no service for the history check"
get '/history?url=example.com' | grep -qF '"error":"unreachable"' ||
    fail "the service did not ask the archive named: $(get '/history?url=example.com')"
stop_program
free_port
start_launcher TALLYHAWK_SERVICES_LIST_URL=
wait_for 100 answers || fail "no service for the history check"
get '/history?url=example.com' | grep -qF '"error":"off"' ||
    fail "an empty history address does not turn history off: $(get '/history?url=example.com')"
stop_program
free_port
unset TALLYHAWK_SERVICES_HISTORY_URL
start_launcher TALLYHAWK_SERVICES_LIST_URL=
export TALLYHAWK_SERVICES_HISTORY_URL=
wait_for 100 service_of "$launcher_pid" || fail "the launcher started no service"
service_command | grep -qF -- '--history-url https://tranco-list.eu ' ||
    fail "the service does not ask the Tranco archive by default: $(service_command)"
stop_program

# 4. A service that can't be started (another server holds the port) is reported to the program.
start_publisher --status 404
port=$publisher_port
start_launcher TALLYHAWK_SERVICES_LIST_URL=
environment_of "$program" | grep -q '^TALLYHAWK_SERVICES_ERROR=.*could not be started.*listen' ||
    fail "the program was not told why the service is missing: $(environment_of "$program" |
        grep TALLYHAWK_SERVICES_ERROR)"
stop_program

# 5. Two launchers started together: one starts the service and the other uses it, neither
#    reports a failure, and the service stays for as long as either copy runs. (A second copy
#    that hands over to the first and ends at once leaves the service running too.)
free_port
env TALLYHAWK_SERVICES_PORT="$port" TALLYHAWK_SERVICES_LIST_URL= "$launcher" \
    2>>"$work/launcher.log" &
first_launcher=$!
env TALLYHAWK_SERVICES_PORT="$port" TALLYHAWK_SERVICES_LIST_URL= "$launcher" \
    2>>"$work/launcher.log" &
second_launcher=$!
started+=("$first_launcher" "$second_launcher")
wait_for 100 program_of "$first_launcher" || wait_for 100 program_of "$second_launcher" ||
    fail "neither launcher started the program"
for copy in $(programs_of "$first_launcher") $(programs_of "$second_launcher"); do
    environment_of "$copy" | grep -q '^TALLYHAWK_SERVICES_ERROR=' &&
        fail "a copy was told the service could not be started"
done
sleep 1
answers || fail "the service does not answer for two launchers"
# Quit the copies one at a time, whichever launcher started them and however late: while a
# copy still runs after one has quit, the service answers.
launchers_running() { kill -0 "$first_launcher" 2>/dev/null || kill -0 "$second_launcher" 2>/dev/null; }
copy_running() { program_of "$first_launcher" || program_of "$second_launcher"; }
for _ in $(seq 1 600); do
    launchers_running || break
    if copy_running; then
        kill "$program" 2>/dev/null || true
        sleep 1
        if copy_running && ! answers && copy_running; then
            fail "the service was stopped while a copy used it"
        fi
    else
        sleep 0.1
    fi
done
launchers_running && fail "the launchers did not end once their programs quit"
wait_for 300 not_answering || fail "the service still answers after every copy quit"
grep -q 'could not be started' "$work/launcher.log" || fail "the launcher did not log the failure"
echo "PASS"
