#!/usr/bin/env bash
# Builds Cardine and runs the benchmarks, each printing its summary table:
# the list model on SQLite, PostgreSQL and MariaDB, then the save of a protocol form
# on SQLite, PostgreSQL and MariaDB, then several client processes saving
# protocols at once on the same three, then the list filter while keys are
# typed (no database), then the opening of a protocol's recruitment view on
# the three, then the questions' work list and a question's window on the
# three. A server is the one named by CARDINE_BENCH_HOST
# (PostgreSQL) or CARDINE_BENCH_MYSQL_HOST (MariaDB), each with _PORT,
# _USER and _PASSWORD, when set; otherwise a throw-away one that this script
# starts on a loopback port and stops by PID, whatever the outcome. The
# field-save and recruitment benches count statements on PostgreSQL in the
# server's log,
# CARDINE_BENCH_PG_LOG (set here for the throw-away server; the session's
# statements are logged while counted, which takes a superuser).
# --only=sqltablemodel, --only=fieldsave, --only=concurrency,
# --only=filter, --only=recruitment or --only=questions runs one benchmark
# (several, comma-separated). Extra arguments go to the benchmarks
# that run (for instance --engines=sqlite, which the filter ignores, or
# --benchmark_filter=load, which the concurrent saves ignore); a
# benchmark's own options, such as --rows=1000,10000 of the list model or
# --clients=1,2,4,8 of the concurrent saves, need --only.
#
# Each benchmark's summary, as it prints it, is written to
# docs/benchmarks/<name>.md (--results=DIR writes elsewhere), with the date,
# the revision, the machine and its load: the figures the docs refer to are
# these files, never typed. A file is overwritten by every run of its
# benchmark and left alone by the others.
#
# --against=REV also builds REV (a commit, a branch, HEAD~3) from a copy of
# its tree in a temporary folder with a build folder of its own, runs each
# selected benchmark on REV and then on this tree, with the same servers
# and arguments, and writes both summaries line against line, before and
# after. The copy and its build are removed at the end.
set -uo pipefail
only=
against=
results=
bench_args=()
for arg in "$@"; do
  case $arg in
    --only=*) only=${arg#--only=} ;;
    --against=*) against=${arg#--against=} ;;
    --results=*) results=${arg#--results=} ;;
    *) bench_args+=("$arg") ;;
  esac
done
all=(sqltablemodel fieldsave concurrency filter recruitment questions)
benchmarks=()
if [ -z "$only" ]; then
  benchmarks=("${all[@]}")
else
  IFS=, read -r -a wanted <<< "$only"
  for name in "${wanted[@]}"; do
    case " ${all[*]} " in
      *" $name "*) benchmarks+=("$name") ;;
      *) echo "unknown benchmark '$name': sqltablemodel, fieldsave, concurrency, filter, recruitment or questions"
         exit 1 ;;
    esac
  done
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}
results=${results:-$root/docs/benchmarks}
case $results in /*) ;; *) results=$PWD/$results ;; esac

# The baseline named before anything is built: a wrong name ends here.
against_sha=
if [ -n "$against" ]; then
  against_sha=$(git -C "$root" rev-parse --verify --quiet "$against^{commit}") \
    || { echo "--against=$against: no such revision"; exit 1; }
fi

"$root/scripts/install-deps.sh" bench || exit 1
"$root/scripts/build.sh" || exit 1
for name in "${benchmarks[@]}"; do
  [ -x "$build/bench/bench_$name" ] \
    || { echo "$build/bench/bench_$name was not built (is libbenchmark-dev installed?)"; exit 1; }
done

. "$root/scripts/lib/servers.sh"
. "$root/scripts/lib/benchresults.sh"
bench_results_revision "$root"

# The baseline: REV's tree and its build, beside this one's, gone at the end.
against_tmp=
if [ -n "$against_sha" ]; then
  against_tmp=$(mktemp -d /tmp/cardine-against.XXXXXX)
  trap 'stop_servers; rm -rf "$against_tmp"' EXIT
  echo "=== Building $against ($(git -C "$root" log -1 --format='%h %s' "$against_sha" | cut -c1-70)) ==="
  mkdir "$against_tmp/src"
  git -C "$root" archive "$against_sha" | tar -x -C "$against_tmp/src" || exit 1
  targets=()
  for name in "${benchmarks[@]}"; do
    [ -e "$against_tmp/src/bench/bench_$name.cpp" ] && targets+=("bench_$name")
  done
  if [ ${#targets[@]} -gt 0 ]; then
    cmake -S "$against_tmp/src" -B "$against_tmp/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null \
      && cmake --build "$against_tmp/build" -j"$(nproc)" --target "${targets[@]}" \
      || { echo "$against did not build"; exit 1; }
  fi
fi

start_bench_postgresql() {
  start_postgresql || return 1
  export CARDINE_BENCH_HOST=127.0.0.1 CARDINE_BENCH_PORT=$pg_port
  export CARDINE_BENCH_USER=$server_user CARDINE_BENCH_PASSWORD=$server_password
  # The field-save bench counts a save's round trips in the statement log.
  export CARDINE_BENCH_PG_LOG=$servers_tmp/pg.log
}

start_bench_mariadb() {
  start_mariadb || return 1
  export CARDINE_BENCH_MYSQL_HOST=127.0.0.1 CARDINE_BENCH_MYSQL_PORT=$my_port
  export CARDINE_BENCH_MYSQL_USER=$server_user CARDINE_BENCH_MYSQL_PASSWORD=$server_password
}

# The filter alone needs no server.
if [ "${benchmarks[*]}" = filter ]; then
  :
elif [ -z "${CARDINE_BENCH_HOST:-}" ]; then
  start_bench_postgresql || echo "PostgreSQL did not start: the benchmarks run without it."
else
  echo "PostgreSQL: ${CARDINE_BENCH_HOST}:${CARDINE_BENCH_PORT:-5432} from CARDINE_BENCH_HOST"
fi
if [ "${benchmarks[*]}" != filter ]; then
  if [ -z "${CARDINE_BENCH_MYSQL_HOST:-}" ]; then
    start_bench_mariadb || echo "MariaDB did not start: the benchmarks run without it."
  else
    echo "MariaDB: ${CARDINE_BENCH_MYSQL_HOST}:${CARDINE_BENCH_MYSQL_PORT:-3306} from CARDINE_BENCH_MYSQL_HOST"
  fi
fi

# Keeps Qt quiet about a missing runtime folder.
mkdir -m 700 "$servers_tmp/runtime"
export XDG_RUNTIME_DIR=$servers_tmp/runtime
mkdir -p "$results" || exit 1
logs=$servers_tmp/bench-logs
mkdir "$logs"
command_line="scripts/bench.sh${*:+ $*}"

# run_one NAME SIDE BINARY: runs one benchmark, its output shown and kept
# in $logs/NAME.SIDE.out, with the load before and after and its status.
run_one() {
  local name=$1 side=$2 binary=$3 out=$logs/$1.$2
  read -r load_before _ < /proc/loadavg
  local started
  started=$(date -u '+%Y-%m-%d %H:%M:%S UTC')
  "$binary" "${bench_args[@]}" | tee "$out.out"
  local status=${PIPESTATUS[0]}
  printf '%s\n' "$status" > "$out.status"
  printf '%s\n' "$started" > "$out.started"
  printf '%s %s\n' "$load_before" "$(cut -d' ' -f1 /proc/loadavg)" > "$out.load"
  return "$status"
}

status=0
for name in "${benchmarks[@]}"; do
  if [ -n "$against_sha" ]; then
    if [ -x "$against_tmp/build/bench/bench_$name" ]; then
      echo "=== bench_$name, before: $against ==="
      run_one "$name" before "$against_tmp/build/bench/bench_$name"
    else
      echo "=== bench_$name does not exist in $against ==="
    fi
    echo "=== bench_$name, after: this tree ==="
  else
    echo "=== bench_$name ==="
  fi
  run_one "$name" after "$build/bench/bench_$name" || status=$?
  write_bench_results "$results/$name.md" "$name" "$logs" "$command_line" "$root" "$against" "$against_sha"
  echo "(written to ${results#"$root"/}/$name.md)"
done
exit $status
