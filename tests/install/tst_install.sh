#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installation: every file in its
# place, a valid desktop file and metainfo, the program started from there creating its database
# beside itself, and the launcher running it with the local service it starts and stops.
#
# Usage: tst_install.sh BUILD_DIR APP_ID
set -euo pipefail

build=$1
app_id=$2
for tool in desktop-file-validate appstreamcli sqlite3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
prefix=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$prefix"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
# The launcher downloads nothing here and keeps nothing in the user's own folders.
export TALLYHAWK_SERVICES_LIST_URL= TALLYHAWK_SERVICES_HISTORY_URL= XDG_DATA_HOME=$prefix/data

for file in bin/tallyhawk bin/tallyhawk-services bin/tallyhawk-launch \
    share/tallyhawk/demo-top-sites.csv \
    "share/applications/$app_id.desktop" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" \
    "share/metainfo/$app_id.metainfo.xml"; do
    [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
for program in tallyhawk tallyhawk-services tallyhawk-launch; do
    [[ -x "$prefix/bin/$program" ]] || fail "bin/$program can't be run"
done

desktop="$prefix/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "the desktop file is not valid"
grep -qxF "Exec=\"$prefix/bin/tallyhawk-launch\"" "$desktop" ||
    fail "the desktop file does not start the installed launcher"
grep -qxF "Icon=$app_id" "$desktop" || fail "the desktop file names another icon"
appstreamcli validate --no-net --strict "$prefix/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "the metainfo is not valid"

# Waits up to 30 seconds for a condition given as a command.
wait_for() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
database_ready() {
    [[ -f "$prefix/bin/Tallyhawk.sqlite" ]] &&
        [[ $(sqlite3 "$prefix/bin/Tallyhawk.sqlite" "select count(*) from Category" 2>/dev/null) -gt 0 ]]
}

# The program, started from the prefix, makes and seeds its database beside itself.
QT_QPA_PLATFORM=offscreen "$prefix/bin/tallyhawk" &
started+=($!)
wait_for database_ready || fail "the installed program made no database beside itself"
kill "${started[0]}"
wait "${started[0]}" 2>/dev/null || true
started=()

answers() {
    { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null || return 1
    exec 3<&-
}
not_answering() { ! answers; }
# A port nothing listens on, for the launcher's service.
port=$((20000 + RANDOM % 40000))
while answers; do
    port=$((20000 + RANDOM % 40000))
done

# The launcher starts the service, runs the program against it, and stops the service when
# the program quits.
TALLYHAWK_SERVICES_PORT=$port QT_QPA_PLATFORM=offscreen "$prefix/bin/tallyhawk-launch" \
    2>/dev/null &
launcher=$!
started+=("$launcher")
wait_for answers || fail "the launcher started no service on port $port"
# The program the launcher runs: its child named tallyhawk.
program_running() {
    local stat
    for stat in /proc/[0-9]*/stat; do
        read -r pid comm _ ppid _ 2>/dev/null <"$stat" || continue
        if [[ "$ppid" == "$launcher" && "$comm" == "(tallyhawk)" ]]; then
            program=$pid
            return 0
        fi
    done
    return 1
}
wait_for program_running || fail "the launcher did not start the program"
kill "$program"
wait "$launcher" 2>/dev/null || true
started=()
wait_for not_answering || fail "the service still answers after the program quit"

# A service that already answers on the port is used as it is, and left running.
"$prefix/bin/tallyhawk-services" --list "$prefix/share/tallyhawk/demo-top-sites.csv" \
    --port "$port" 2>/dev/null &
service=$!
started+=("$service")
wait_for answers || fail "the service started by hand does not answer"
TALLYHAWK_SERVICES_PORT=$port QT_QPA_PLATFORM=offscreen "$prefix/bin/tallyhawk-launch" \
    2>/dev/null &
launcher=$!
started+=("$launcher")
wait_for program_running || fail "the launcher did not start the program"
for stat in /proc/[0-9]*/stat; do
    read -r pid comm _ ppid _ 2>/dev/null <"$stat" || continue
    [[ "$ppid" == "$launcher" && "$comm" == "(tallyhawk-servi)" ]] &&
        fail "the launcher started a second service"
done
kill "$program"
wait "$launcher" 2>/dev/null || true
answers || fail "the launcher stopped a service it had not started"
echo "PASS"
