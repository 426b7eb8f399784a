#!/usr/bin/env bash
# Cardine on replicated servers, apart from the main test command (it needs
# galera-4, Patroni and etcd, and takes a quarter of an hour): starts on
# loopback ports a single MariaDB server to compare with, a 3-node MariaDB
# Galera cluster, 3 etcd members with 3 PostgreSQL nodes managed by Patroni
# (strict synchronous replication) and a PostgreSQL primary with a
# streaming hot standby; then
#  - the concurrency benchmark (--clients=8 --saves=500 by default; other
#    bench_concurrency options pass through) on the single server, then on
#    each cluster, each client listing every node: --runs=N fault-free runs
#    (default 1), then a run with a node frozen (Galera: node 1 and its
#    launcher for 20 s; Patroni: the leader, Patroni and PostgreSQL, for
#    30 s), then a run a mode with a node killed (Galera: node 2; Patroni:
#    the leader), the node started again after each, every fault 1 s into
#    its run. A run passes with 0 refused, 0 lost, duplicated or misplaced,
#    every node identical, and a fault that met a running node;
#  - the failover test: a session goes on on the promoted standby once the
#    primary is stopped, on another Galera node once its node is stopped,
#    and on Patroni's new leader once the leader is killed or frozen.
#  - the concurrency benchmark through pgbouncer in front of a single
#    PostgreSQL server, once in transaction pooling and once in session
#    pooling, pgbouncer with its defaults (no prepared statements kept
#    across a pool's connections), a mode a run; a run also fails when the
#    server refused a prepared statement during it, even though the save
#    got through on a retry, and it prints the server's errors.
# Every server is stopped by its PID when the script ends, whatever the
# outcome. Exits non-zero when a run is not clean. --only=bench or
# --only=failover runs one part, --only=galera, --only=patroni or
# --only=pgbouncer the benchmark on one of them.
set -uo pipefail
only=
runs=1
bench_args=()
for arg in "$@"; do
  case $arg in
    --only=*) only=${arg#--only=} ;;
    --runs=*) runs=${arg#--runs=} ;;
    *) bench_args+=("$arg") ;;
  esac
done
[ ${#bench_args[@]} -eq 0 ] && bench_args=(--clients=8 --saves=500 --modes=insert,update)

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CARDINE_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh" cluster || exit 1
"$root/scripts/build.sh" || exit 1

. "$root/scripts/lib/servers.sh"
. "$root/scripts/lib/cluster.sh"
mkdir -m 700 "$servers_tmp/runtime"
export XDG_RUNTIME_DIR=$servers_tmp/runtime

failed=()
results=()
# wants PART: the part is run (galera and patroni belong to bench).
wants() {
  case $only in
    "") return 0 ;;
    bench) [ "$1" != failover ] ;;
    galera | patroni | pgbouncer) [ "$1" = bench ] || [ "$1" = "$only" ] ;;
    *) [ "$1" = "$only" ] ;;
  esac
}

# bench LABEL ENGINE OPTIONS...: one benchmark run, its verdict kept.
bench() {
  local label=$1 engine=$2 log
  shift 2
  log=$servers_tmp/bench-$(echo "$label" | tr -c 'a-zA-Z0-9\n' '-').txt
  echo "=== bench_concurrency, $label ==="
  "$build/bench/bench_concurrency" --engines="$engine" "$@" | tee "$log"
  local verdict
  verdict=$(grep -E "^(MariaDB|PostgreSQL)(x[0-9]+)?: " "$log" | tail -n 1)
  results+=("$label | $verdict | longest: $(grep -o 'longest save per client (s): .*' "$log" | sed 's/.*: //' | tr '\n' '/' )")
  echo "$verdict" | grep -q ": 0 refused, 0 lost or misplaced at every N" || failed+=("benchmark: $label")
}

# The cluster back to three members in step before the next run.
galera_whole() {
  local i
  for i in 1 2 3; do
    wait_for 180 sh -c "mariadb --no-defaults -S '$servers_tmp/galera$i/my.sock' -uroot -N \
        -e \"SHOW STATUS LIKE 'wsrep_local_state_comment'\" | grep -q Synced" || return 1
  done
}
patroni_whole() {
  wait_for 180 sh -c "'$servers_tmp/patroni-leader.sh' >/dev/null" || return 1
  local i
  for i in 1 2 3; do
    wait_for 180 sh -c "curl -sf http://127.0.0.1:${patroni_api[$i]}/health >/dev/null" || return 1
  done
  # The synchronous standby named again: a commit waits for it.
  wait_for 180 sh -c "curl -sf http://127.0.0.1:${patroni_api[1]}/cluster | grep -q sync_standby"
}

# The node (1 to 3) whose Patroni leads now.
patroni_leader_node() {
  local i
  for i in 1 2 3; do
    curl -sf --max-time 2 "http://127.0.0.1:${patroni_api[$i]}/primary" >/dev/null 2>&1 && { echo "$i"; return 0; }
  done
  return 1
}
restart_patroni_node() {
  "${as_server[@]}" patroni "$servers_tmp/patroni$1/patroni.yml" >>"$servers_tmp/patroni$1/patroni.log" 2>&1 &
  server_pids+=("$!")
  server_signals+=(TERM)
}

# The modes of the benchmark's arguments, one a word.
modes=insert,update
for arg in "${bench_args[@]}"; do
  case $arg in --modes=*) modes=${arg#--modes=} ;; esac
done
modes=${modes//,/ }
# Early enough to meet the fastest runs (Galera's inserts take some 2 s).
fault_at=1

if wants bench; then
  [ -x "$build/bench/bench_concurrency" ] || { echo "bench_concurrency was not built (libbenchmark-dev?)"; exit 1; }
  export CARDINE_BENCH_MYSQL_USER=$server_user CARDINE_BENCH_MYSQL_PASSWORD=$server_password
  export CARDINE_BENCH_USER=$server_user CARDINE_BENCH_PASSWORD=$server_password
  if [ -z "$only" ] || [ "$only" = bench ]; then
    if start_mariadb; then
      CARDINE_BENCH_MYSQL_HOST=127.0.0.1 CARDINE_BENCH_MYSQL_PORT=$my_port \
        bench "one MariaDB server" mariadb "${bench_args[@]}"
    else
      failed+=("MariaDB (did not start)")
    fi
  fi
  if wants galera; then
    if start_galera; then
      export CARDINE_BENCH_MYSQL_HOST=$galera_hosts
      for run in $(seq 1 "$runs"); do
        bench "Galera, no fault, run $run" mariadb "${bench_args[@]}"
      done
      # The node's mariadbd and its launcher, as a paused machine.
      bench "Galera, node 1 frozen 20 s" mariadb "${bench_args[@]}" --fault=freeze \
        --fault-pid-file="$servers_tmp/galera1/node.pids" --fault-seconds=20 --fault-at="$fault_at"
      resume_stopped
      galera_whole || failed+=("Galera (node 1 did not come back)")
      # A mode a run, the killed node started again before the next.
      for mode in $modes; do
        bench "Galera, node 2 killed, $mode" mariadb "${bench_args[@]}" --modes="$mode" --fault=kill \
          --fault-pid-file="$servers_tmp/galera2/node.pids" --fault-at="$fault_at"
        galera_start_node 2 >/dev/null && galera_whole || failed+=("Galera (node 2 did not come back)")
      done
      unset CARDINE_BENCH_MYSQL_HOST
    else
      failed+=("Galera cluster (did not start)")
    fi
  fi
  if wants patroni; then
    if start_patroni; then
      export CARDINE_BENCH_HOST=$patroni_hosts
      for run in $(seq 1 "$runs"); do
        bench "Patroni, no fault, run $run" postgresql "${bench_args[@]}"
      done
      # The leader as it is when each run's fault comes, not as it was.
      "$servers_tmp/patroni-leader.sh" > "$servers_tmp/leader.pids"
      (while :; do
         "$servers_tmp/patroni-leader.sh" > "$servers_tmp/leader.pids.new" 2>/dev/null \
           && mv "$servers_tmp/leader.pids.new" "$servers_tmp/leader.pids"
         sleep 1
       done) &
      leader_watch=$!
      for fault in freeze kill; do
        patroni_whole || failed+=("Patroni (not whole before the $fault)")
        if [ "$fault" = freeze ]; then
          bench "Patroni, leader frozen 30 s" postgresql "${bench_args[@]}" --fault=freeze \
            --fault-pid-file="$servers_tmp/leader.pids" --fault-seconds=30 --settle=30 --fault-at="$fault_at"
          resume_stopped
        else
          # A mode a run: the killed node comes back (Patroni started again
          # on its data, as a restarted machine) before the next.
          for mode in $modes; do
            patroni_whole || failed+=("Patroni (not whole before the kill, $mode)")
            local_leader=$(patroni_leader_node)
            bench "Patroni, leader killed, $mode" postgresql "${bench_args[@]}" --modes="$mode" --fault=kill \
              --fault-pid-file="$servers_tmp/leader.pids" --fault-at="$fault_at"
            [ -n "$local_leader" ] && restart_patroni_node "$local_leader"
          done
        fi
      done
      kill "$leader_watch" 2>/dev/null
      unset CARDINE_BENCH_HOST
    else
      failed+=("Patroni cluster (did not start)")
    fi
  fi
fi

# What PostgreSQL refused since OFFSET of its log, by message, most
# frequent first: a save that went through on a retry still shows here. The
# drops of the bench's databases, which pgbouncer's idle server connections
# hold open, are left out.
server_errors() { # LOG OFFSET
  tail -c +$(($2 + 1)) "$1" | grep -o 'ERROR:  .*' \
    | sed -E 's/qpsqlpstmt_[0-9a-f]+/qpsqlpstmt_N/g; s/cardine_[a-z0-9_]+/DB/g; s/[0-9]+/N/g' \
    | grep -v 'is being accessed by other users' | sort | uniq -c | sort -rn
}

if wants pgbouncer; then
  if start_postgresql; then
    for pool in transaction session; do
      if ! start_pgbouncer "$pg_port" "$pool"; then
        failed+=("pgbouncer in $pool pooling (did not start)")
        continue
      fi
      # A mode a run, so that the server's errors are told apart.
      for mode in $modes; do
        offset=$(stat -c %s "$servers_tmp/pg.log")
        CARDINE_BENCH_HOST=127.0.0.1 CARDINE_BENCH_PORT=$bouncer_port \
          bench "pgbouncer, $pool pooling, $mode" postgresql "${bench_args[@]}" --modes="$mode"
        errors=$(server_errors "$servers_tmp/pg.log" "$offset")
        if [ -n "$errors" ]; then
          echo "PostgreSQL's errors during the run, by message:"
          echo "$errors" | head -n 8
          results[-1]+=" | server errors: $(echo "$errors" | awk '{n += $1} END {print n}')"
          # Another client's prepared statement met on a pooled connection.
          grep -q 'prepared statement' <<<"$errors" \
            && failed+=("pgbouncer, $pool pooling, $mode: prepared statements refused by the server")
        fi
      done
    done
  else
    failed+=("PostgreSQL for pgbouncer (did not start)")
  fi
fi

if wants failover; then
  failover_env=(CARDINE_TEST_USER=$server_user CARDINE_TEST_PASSWORD=$server_password QT_QPA_PLATFORM=offscreen)
  [ -n "${galera_hosts:-}" ] || start_galera || failed+=("Galera cluster (did not start)")
  [ -n "${patroni_hosts:-}" ] || start_patroni || failed+=("Patroni cluster (did not start)")
  if start_postgresql_pair; then
    echo "=== Failover ==="
    env "${failover_env[@]}" \
      CARDINE_TEST_PG_PRIMARY=127.0.0.1:$pg_primary_port CARDINE_TEST_PG_STANDBY=127.0.0.1:$pg_standby_port \
      CARDINE_TEST_GALERA_HOSTS="${galera_hosts:-}" CARDINE_TEST_GALERA_CTL="$servers_tmp/galera-stop.sh" \
      CARDINE_TEST_PATRONI_HOSTS="${patroni_hosts:-}" CARDINE_TEST_PATRONI_FAULT="$servers_tmp/patroni-fault.sh" \
      "$build/tests/connection/tst_failover" || failed+=("failover test")
  else
    failed+=("PostgreSQL primary and standby (did not start)")
  fi
fi

if [ ${#results[@]} -gt 0 ]; then
  echo "=== Summary ==="
  printf '%s\n' "${results[@]}"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "The cluster runs passed."
