# Shared by the service benchmarks: starting and stopping the service and nginx on loopback.
# Sourced, not run.

SERVICE_BIN=${SERVICE_BIN:-build-rel/bin/tallyhawk-services}
SERVICE_PORT=${SERVICE_PORT:-18780}
NGINX_PORT=${NGINX_PORT:-18781}
service_pid=""
nginx_pid=""

need_tools() {
    for tool in nginx wrk curl; do
        if ! command -v "$tool" >/dev/null; then
            echo "$0: $tool is missing; run: bash scripts/install-deps.sh --bench" >&2
            exit 1
        fi
    done
    if [[ ! -x "$SERVICE_BIN" ]]; then
        echo "$0: no $SERVICE_BIN; build it first (Release)" >&2
        exit 1
    fi
}

wait_for() {
    for _ in $(seq 1 300); do
        curl -sf -o /dev/null "$1" && return 0
        sleep 0.1
    done
    echo "$0: nothing answers at $1" >&2
    return 1
}

start_service() { # work-dir list workers [more options]
    local work=$1 list=$2 workers=$3
    shift 3
    QT_LOGGING_RULES="tallyhawk.services.info=false" "$SERVICE_BIN" --list "$list" \
        --port "$SERVICE_PORT" --workers "$workers" "$@" 2>>"$work/service.log" &
    service_pid=$!
    wait_for "http://127.0.0.1:$SERVICE_PORT/data?cli=10&url=example.com"
}

stop_service() {
    if [[ -n "$service_pid" ]]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
        service_pid=""
    fi
}

start_nginx() { # work-dir workers file content-type: serves file at every address
    local work=$1 workers=$2 file=$3 type=$4
    mkdir -p "$work/www"
    cp "$file" "$work/www/data"
    chmod 755 "$work" "$work/www"
    chmod 644 "$work/www/data"
    cat >"$work/nginx.conf" <<CONF
worker_processes $workers;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    types { }
    default_type $type;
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
    wait_for "http://127.0.0.1:$NGINX_PORT/data"
}

stop_nginx() {
    if [[ -n "$nginx_pid" ]]; then
        kill "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
        nginx_pid=""
    fi
}

stop_all() {
    stop_nginx
    stop_service
}

# A process's resident memory in kB.
rss_kb() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"
}
