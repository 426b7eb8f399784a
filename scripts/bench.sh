#!/usr/bin/env bash
# Builds Cardine and runs the list-model benchmark on SQLite and PostgreSQL,
# then prints its summary table. PostgreSQL is the server named by
# CARDINE_BENCH_HOST (with _PORT, _USER, _PASSWORD) when set; otherwise a
# throw-away cluster that this script starts on a loopback port and stops by
# PID, whatever the outcome. Extra arguments go to the benchmark (for
# instance --rows=1000,10000 or --benchmark_filter=load).
set -uo pipefail
bench_args=("$@")

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" bench || exit 1
"$root/scripts/build.sh" || exit 1
binary=$build/bench/bench_sqltablemodel
[ -x "$binary" ] || { echo "$binary was not built (is libbenchmark-dev installed?)"; exit 1; }

. "$root/scripts/lib/servers.sh"

start_bench_postgresql() {
  start_postgresql || return 1
  export CARDINE_BENCH_HOST=127.0.0.1 CARDINE_BENCH_PORT=$pg_port
  export CARDINE_BENCH_USER=$server_user CARDINE_BENCH_PASSWORD=$server_password
}

if [ -z "${CARDINE_BENCH_HOST:-}" ]; then
  start_bench_postgresql || echo "PostgreSQL did not start: the benchmark runs on SQLite only."
else
  echo "PostgreSQL: ${CARDINE_BENCH_HOST}:${CARDINE_BENCH_PORT:-5432} from CARDINE_BENCH_HOST"
fi

# Keeps Qt quiet about a missing runtime folder.
mkdir -m 700 "$servers_tmp/runtime"
export XDG_RUNTIME_DIR=$servers_tmp/runtime
"$binary" "${bench_args[@]}"
