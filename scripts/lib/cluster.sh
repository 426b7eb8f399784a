# Throw-away replicated servers for the cluster runs, sourced after
# servers.sh (whose folder, credentials, user and PID bookkeeping they
# share): a 3-node MariaDB Galera cluster and a PostgreSQL primary with a
# streaming hot standby, all on loopback ports, all stopped by PID when the
# calling script exits.

galera_provider() {
  local lib
  for lib in /usr/lib/galera/libgalera_smm.so /usr/lib/libgalera_smm.so /usr/lib/galera-4/libgalera_smm.so; do
    [ -e "$lib" ] && { echo "$lib"; return 0; }
  done
  return 1
}

# Starts Galera node I (1 to 3) on its data folder, the first with
# --wsrep-new-cluster when BOOTSTRAP is given, and waits until it belongs to
# the primary component; a node that stopped comes back the same way and
# takes what it missed from the others. Writes its node.pids: the launcher
# (runuser, when the servers run as another user) and mariadbd, as a fault
# made to the machine would reach them both.
galera_start_node() {
  local i=$1 bootstrap=() dir=$servers_tmp/galera$1 server=mariadbd client=mariadb
  [ "${2:-}" = bootstrap ] && bootstrap=(--wsrep-new-cluster)
  [ -x /usr/sbin/mariadbd ] && server=/usr/sbin/mariadbd
  command -v $client >/dev/null || client=mysql
  rm -f "$dir/my.pid"
  "${as_server[@]}" $server --no-defaults --datadir="$dir/data" --socket="$dir/my.sock" \
      --port="${galera_sql[$i]}" --bind-address=127.0.0.1 --pid-file="$dir/my.pid" --log-error="$dir/my.err" \
      --innodb-flush-log-at-trx-commit=0 --max-connections=300 \
      --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
      --wsrep-on=ON --wsrep-provider="$galera_lib" --wsrep-cluster-name=cardine \
      --wsrep-cluster-address="gcomm://$galera_members" --wsrep-node-name="node$i" \
      --wsrep-node-address="127.0.0.1:${galera_gcomm[$i]}" \
      --wsrep-provider-options="gmcast.listen_addr=tcp://127.0.0.1:${galera_gcomm[$i]};ist.recv_addr=127.0.0.1:${galera_ist[$i]};gcache.size=64M" \
      --wsrep-sst-method=rsync --wsrep-sst-receive-address="127.0.0.1:${galera_sst[$i]}" \
      --wsrep-sst-auth="root:" "${bootstrap[@]}" \
      >>"$dir/my.err" 2>&1 &
  local launcher=$!
  server_pids+=("$launcher")
  server_signals+=(TERM)
  local index=$((${#server_pids[@]} - 1))
  # Ready once the node belongs to the primary component.
  if ! wait_for 180 sh -c "$client --no-defaults -S '$dir/my.sock' -uroot -N -e \"SHOW STATUS LIKE 'wsrep_ready'\" | grep -q ON"; then
    cat "$dir/my.err"; return 1
  fi
  wait_for 10 test -s "$dir/my.pid"
  [ -s "$dir/my.pid" ] && server_pids[$index]=$(cat "$dir/my.pid")
  server_pidfiles[$index]=$dir/my.pid
  { [ "$launcher" != "${server_pids[$index]}" ] && echo "$launcher"; echo "${server_pids[$index]}"; } > "$dir/node.pids"
  echo "Galera node $i on 127.0.0.1:${galera_sql[$i]} (pid ${server_pids[$index]})"
}

# Sets galera_ports (the three SQL ports) and galera_hosts
# ("127.0.0.1:p1, 127.0.0.1:p2, 127.0.0.1:p3").
start_galera() {
  local tmp=$servers_tmp install=mariadb-install-db client=mariadb
  galera_lib=$(galera_provider) || { echo "galera-4 is not installed (scripts/install-deps.sh cluster)"; return 1; }
  command -v $install >/dev/null || install=mysql_install_db
  command -v $client >/dev/null || client=mysql
  local i addresses=()
  galera_sql=() galera_gcomm=() galera_ist=() galera_sst=()
  for i in 1 2 3; do
    galera_sql[$i]=$(free_port) && galera_gcomm[$i]=$(free_port) && galera_ist[$i]=$(free_port) \
      && galera_sst[$i]=$(free_port) || return 1
    addresses+=("127.0.0.1:${galera_gcomm[$i]}")
  done
  galera_members=$(IFS=,; echo "${addresses[*]}")
  for i in 1 2 3; do
    local dir=$tmp/galera$i
    mkdir -p "$dir"
    [ ${#as_server[@]} -gt 0 ] && chown cardinetest "$dir"
    # The joiners get their data from the first node (rsync state transfer).
    if [ "$i" = 1 ]; then
      "${as_server[@]}" $install --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
          --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; return 1; }
      galera_start_node 1 bootstrap || return 1
      # Replicated to the joiners with the data.
      $client --no-defaults -S "$dir/my.sock" -uroot <<SQL || return 1
CREATE USER '$server_user'@'127.0.0.1' IDENTIFIED BY '$server_password';
CREATE USER '$server_user'@'localhost' IDENTIFIED BY '$server_password';
GRANT ALL PRIVILEGES ON *.* TO '$server_user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$server_user'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
    else
      "${as_server[@]}" mkdir -p "$dir/data"
      galera_start_node "$i" || return 1
    fi
  done
  # For the failover test: galera-stop.sh N stops node N by its PID, and
  # returns once it has ended (a zombie its launcher has yet to reap has).
  cat > "$tmp/galera-stop.sh" <<SCRIPT
#!/bin/sh
pid=\$(cat "$tmp/galera\$1/my.pid") || exit 1
state() { sed 's/.*) //' "/proc/\$1/stat" 2>/dev/null | cut -d' ' -f1; }
# A node left frozen does not act on TERM, nor its launcher reap it.
for p in \$(cat "$tmp/galera\$1/node.pids"); do kill -CONT "\$p" 2>/dev/null; done
kill -TERM "\$pid" || exit 1
for i in \$(seq 1 120); do
  case \$(state "\$pid") in ''|Z|X) exit 0 ;; esac
  sleep 0.5
done
exit 1
SCRIPT
  chmod 755 "$tmp/galera-stop.sh"
  galera_ports=("${galera_sql[1]}" "${galera_sql[2]}" "${galera_sql[3]}")
  galera_hosts="127.0.0.1:${galera_sql[1]}, 127.0.0.1:${galera_sql[2]}, 127.0.0.1:${galera_sql[3]}"
  local size
  size=$($client --no-defaults -S "$tmp/galera1/my.sock" -uroot -N -e "SHOW STATUS LIKE 'wsrep_cluster_size'" | cut -f2)
  [ "$size" = 3 ] || { echo "the Galera cluster has $size nodes, not 3"; return 1; }
}

# A PostgreSQL cluster as teams run one: 3 etcd members and 3 PostgreSQL
# nodes managed by Patroni, with strict synchronous replication (a commit is
# on a standby before it is reported, so that a failover loses none, and
# waits while no standby is there). Sets
# patroni_hosts ("127.0.0.1:p1, 127.0.0.1:p2, 127.0.0.1:p3"), patroni_ports
# and patroni_api (the REST ports); writes patroni-leader.sh, which prints
# the PIDs of the current leader's Patroni, postmaster and the postmaster's
# children, one a line.
start_patroni() {
  local tmp=$servers_tmp bin i
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "PostgreSQL binaries not found"; return 1; }
  command -v patroni >/dev/null && command -v etcd >/dev/null \
    || { echo "patroni or etcd is not installed (scripts/install-deps.sh cluster)"; return 1; }
  local client=() peer=() members=() endpoints=()
  for i in 1 2 3; do
    client[$i]=$(free_port) && peer[$i]=$(free_port) || return 1
    members+=("etcd$i=http://127.0.0.1:${peer[$i]}")
    endpoints+=("127.0.0.1:${client[$i]}")
  done
  local cluster
  cluster=$(IFS=,; echo "${members[*]}")
  for i in 1 2 3; do
    mkdir -p "$tmp/etcd$i"
    [ ${#as_server[@]} -gt 0 ] && chown cardinetest "$tmp/etcd$i"
    "${as_server[@]}" etcd --name "etcd$i" --data-dir "$tmp/etcd$i/data" \
        --listen-client-urls "http://127.0.0.1:${client[$i]}" --advertise-client-urls "http://127.0.0.1:${client[$i]}" \
        --listen-peer-urls "http://127.0.0.1:${peer[$i]}" --initial-advertise-peer-urls "http://127.0.0.1:${peer[$i]}" \
        --initial-cluster "$cluster" --initial-cluster-state new --initial-cluster-token cardine --enable-v2=true \
        >"$tmp/etcd$i/etcd.log" 2>&1 &
    server_pids+=("$!")
    server_signals+=(TERM)
  done
  wait_for 60 sh -c "curl -sf http://${endpoints[0]}/health | grep -q true" \
    || { cat "$tmp/etcd1/etcd.log"; return 1; }
  echo "etcd members on ${endpoints[*]}"

  local hosts=() etcd_hosts
  etcd_hosts=$(IFS=,; echo "${endpoints[*]}")
  patroni_ports=() patroni_api=()
  for i in 1 2 3; do
    patroni_ports[$i]=$(free_port) && patroni_api[$i]=$(free_port) || return 1
    hosts+=("127.0.0.1:${patroni_ports[$i]}")
    local dir=$tmp/patroni$i
    mkdir -p "$dir"
    cat > "$dir/patroni.yml" <<YAML
scope: cardine
name: node$i
restapi:
  listen: 127.0.0.1:${patroni_api[$i]}
  connect_address: 127.0.0.1:${patroni_api[$i]}
# etcd's v2 API: Patroni 3.0's etcd3 code writes the leader key without
# comparing, so a frozen leader that thaws takes it back from the one
# elected meanwhile, whose commits are then rewound away. The v2 code
# compares and swaps.
etcd:
  hosts: $etcd_hosts
bootstrap:
  dcs:
    ttl: 10
    loop_wait: 2
    retry_timeout: 3
    maximum_lag_on_failover: 1048576
    synchronous_mode: true
    # Without it Patroni turns replication asynchronous once no standby
    # answers, and commits are reported with no copy anywhere else.
    synchronous_mode_strict: true
    postgresql:
      use_pg_rewind: true
      use_slots: true
      parameters:
        wal_level: replica
        hot_standby: "on"
        wal_log_hints: "on"
        max_wal_senders: 10
        max_replication_slots: 10
        max_connections: 200
  initdb:
    - encoding: UTF8
    - locale: C.UTF-8
  pg_hba:
    - local all all trust
    - host replication $server_user 127.0.0.1/32 scram-sha-256
    - host all all 127.0.0.1/32 scram-sha-256
postgresql:
  listen: 127.0.0.1:${patroni_ports[$i]}
  connect_address: 127.0.0.1:${patroni_ports[$i]}
  data_dir: $dir/data
  bin_dir: $bin
  pgpass: $dir/pgpass
  authentication:
    superuser:
      username: $server_user
      password: $server_password
    replication:
      username: $server_user
      password: $server_password
    rewind:
      username: $server_user
      password: $server_password
  parameters:
    unix_socket_directories: '$dir'
YAML
    [ ${#as_server[@]} -gt 0 ] && chown -R cardinetest "$dir"
    "${as_server[@]}" patroni "$dir/patroni.yml" >"$dir/patroni.log" 2>&1 &
    server_pids+=("$!")
    server_signals+=(TERM)
    echo "Patroni node $i: PostgreSQL on 127.0.0.1:${patroni_ports[$i]}, REST on ${patroni_api[$i]} (pid ${server_pids[-1]})"
    # The first node makes the cluster; the others join it as standbys.
    if [ "$i" = 1 ]; then
      wait_for 120 sh -c "curl -sf http://127.0.0.1:${patroni_api[1]}/primary >/dev/null" \
        || { cat "$dir/patroni.log"; return 1; }
    fi
  done
  for i in 2 3; do
    wait_for 120 sh -c "curl -sf http://127.0.0.1:${patroni_api[$i]}/replica >/dev/null" \
      || { cat "$tmp/patroni$i/patroni.log"; return 1; }
  done
  patroni_hosts="${hosts[0]}, ${hosts[1]}, ${hosts[2]}"
  # The leader's Patroni and postmaster, for a fault made to them.
  # --wait: first, until the cluster is whole, a synchronous standby there
  # to take over and the other standby streaming too: strict synchronous
  # replication holds the new leader's commits until a standby follows it.
  cat > "$tmp/patroni-leader.sh" <<SCRIPT
#!/bin/sh
whole() {
  state=\$(curl -sf --max-time 2 "http://127.0.0.1:\$1/cluster" 2>/dev/null) || return 1
  echo "\$state" | grep -q sync_standby \\
    && [ "\$(echo "\$state" | grep -oE '"state": *"running"[^}]*"lag": *[0-9]+' | wc -l)" -ge 2 ]
}
if [ "\${1:-}" = --wait ]; then
  n=0
  until whole ${patroni_api[1]} || whole ${patroni_api[2]} || whole ${patroni_api[3]}; do
    n=\$((n + 1)); [ \$n -gt 360 ] && exit 1; sleep 0.5
  done
fi
for i in 1 2 3; do
  api=\$(sed -n 's/^  listen: 127.0.0.1:\([0-9]*\)$/\1/p' "$tmp/patroni\$i/patroni.yml" | head -n 1)
  if curl -sf --max-time 2 "http://127.0.0.1:\$api/primary" >/dev/null 2>&1; then
    # Patroni and the runuser that started it, as a paused machine would be.
    pgrep -f "patroni $tmp/patroni\$i/patroni.yml"
    postmaster=\$(head -n 1 "$tmp/patroni\$i/data/postmaster.pid")
    echo "\$postmaster"
    # Its backends, walsenders and workers: the whole node stops together.
    pgrep -P "\$postmaster"
    exit 0
  fi
done
exit 1
SCRIPT
  # kill | freeze SECONDS: the leader fails as a machine would, once a
  # standby is there to take over.
  cat > "$tmp/patroni-fault.sh" <<SCRIPT
#!/bin/sh
pids=\$("$tmp/patroni-leader.sh" --wait) || exit 1
if [ "\$1" = kill ]; then
  # A backend may have ended by itself since it was listed.
  for pid in \$pids; do kill -KILL "\$pid" 2>/dev/null; done
  exit 0
else
  kill -STOP \$pids
  # Children first, as the benchmark thaws (a runuser let go before its
  # child stops itself again).
  (sleep "\$2"; kill -CONT \$(echo \$pids | tr ' ' '\\n' | tac)) >/dev/null 2>&1 &
fi
SCRIPT
  chmod 755 "$tmp/patroni-leader.sh" "$tmp/patroni-fault.sh"
}

# Sets pg_primary_port and pg_standby_port; exports CARDINE_TEST_PG_PRIMARY_CTL
# and CARDINE_TEST_PG_STANDBY_CTL, control scripts of each (pg_ctl arguments).
start_postgresql_pair() {
  local bin tmp=$servers_tmp
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$bin" ] || { echo "PostgreSQL binaries not found"; return 1; }
  pg_primary_port=$(free_port) && pg_standby_port=$(free_port) || return 1
  "${as_server[@]}" "$bin/initdb" -D "$tmp/pgprimary" -U "$server_user" --pwfile="$tmp/pwfile" \
      --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$tmp/initdb-primary.log" 2>&1 \
    || { cat "$tmp/initdb-primary.log"; return 1; }
  # Replication from loopback, with the same account.
  echo "host replication $server_user 127.0.0.1/32 scram-sha-256" >> "$tmp/pgprimary/pg_hba.conf"
  local options="-k $tmp -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200 -c wal_level=replica -c max_wal_senders=5 -c hot_standby=on"
  "${as_server[@]}" "$bin/pg_ctl" -D "$tmp/pgprimary" -l "$tmp/pgprimary.log" -w -t 60 \
      -o "-p $pg_primary_port $options" start >/dev/null || { cat "$tmp/pgprimary.log"; return 1; }
  server_pids+=("$(head -n 1 "$tmp/pgprimary/postmaster.pid")")
  server_signals+=(INT)
  server_pidfiles[$((${#server_pids[@]} - 1))]=$tmp/pgprimary/postmaster.pid
  echo "PostgreSQL primary on 127.0.0.1:$pg_primary_port (pid ${server_pids[-1]})"

  printf '127.0.0.1:%s:*:%s:%s\n' "$pg_primary_port" "$server_user" "$server_password" > "$tmp/pgpass"
  chmod 600 "$tmp/pgpass"
  [ ${#as_server[@]} -gt 0 ] && chown cardinetest "$tmp/pgpass"
  # -R writes the standby's connection to the primary and its standby.signal.
  "${as_server[@]}" env PGPASSFILE="$tmp/pgpass" "$bin/pg_basebackup" -h 127.0.0.1 -p "$pg_primary_port" \
      -U "$server_user" -D "$tmp/pgstandby" -R -X stream >"$tmp/basebackup.log" 2>&1 \
    || { cat "$tmp/basebackup.log"; return 1; }
  "${as_server[@]}" "$bin/pg_ctl" -D "$tmp/pgstandby" -l "$tmp/pgstandby.log" -w -t 60 \
      -o "-p $pg_standby_port $options" start >/dev/null || { cat "$tmp/pgstandby.log"; return 1; }
  server_pids+=("$(head -n 1 "$tmp/pgstandby/postmaster.pid")")
  server_signals+=(INT)
  server_pidfiles[$((${#server_pids[@]} - 1))]=$tmp/pgstandby/postmaster.pid
  echo "PostgreSQL standby on 127.0.0.1:$pg_standby_port (pid ${server_pids[-1]})"

  local which
  for which in primary standby; do
    printf '#!/bin/sh\nexec %s "%s/pg_ctl" -D "%s/pg%s" -l "%s/pg%s.log" -w -t 60 "$@"\n' \
      "${as_server[*]}" "$bin" "$tmp" "$which" "$tmp" "$which" > "$tmp/pg_ctl_$which.sh"
    chmod 755 "$tmp/pg_ctl_$which.sh"
  done
  export CARDINE_TEST_PG_PRIMARY_CTL=$tmp/pg_ctl_primary.sh
  export CARDINE_TEST_PG_STANDBY_CTL=$tmp/pg_ctl_standby.sh
}

# pgbouncer on a loopback port in front of the PostgreSQL server on
# 127.0.0.1:PORT, in pool mode MODE (transaction or session): start_pgbouncer
# PORT MODE. Its own defaults otherwise: none of its settings may make up
# for what a client does wrong in a pool (prepared statements, session
# settings). Clients log in with the servers' account, from a userlist
# written here; pgbouncer logs in to the server with the same. Sets
# bouncer_port; stopped by PID with the servers.
start_pgbouncer() {
  local pg=$1 mode=$2 dir=$servers_tmp/pgbouncer-$2
  command -v pgbouncer >/dev/null || { echo "pgbouncer is not installed (scripts/install-deps.sh cluster)"; return 1; }
  mkdir -p "$dir"
  bouncer_port=$(free_port) || return 1
  printf '"%s" "%s"\n' "$server_user" "$server_password" > "$dir/userlist.txt"
  chmod 600 "$dir/userlist.txt"
  cat > "$dir/pgbouncer.ini" <<INI
[databases]
* = host=127.0.0.1 port=$pg

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $bouncer_port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/userlist.txt
pool_mode = $mode
max_client_conn = 200
pidfile = $dir/pgbouncer.pid
logfile = $dir/pgbouncer.log
INI
  [ ${#as_server[@]} -gt 0 ] && chown -R cardinetest "$dir"
  # It refuses to run as root: as the servers' user.
  "${as_server[@]}" pgbouncer "$dir/pgbouncer.ini" >>"$dir/stderr.log" 2>&1 &
  # Until it writes its own PID, stop it through its launcher.
  server_pids+=("$!")
  server_signals+=(TERM) # pgbouncer's immediate shutdown
  local index=$((${#server_pids[@]} - 1))
  if ! wait_for 30 test -s "$dir/pgbouncer.pid"; then
    cat "$dir/stderr.log" "$dir/pgbouncer.log" 2>/dev/null; return 1
  fi
  server_pids[$index]=$(cat "$dir/pgbouncer.pid")
  server_pidfiles[$index]=$dir/pgbouncer.pid
  wait_for 30 bash -c "exec 3<>/dev/tcp/127.0.0.1/$bouncer_port" \
    || { cat "$dir/pgbouncer.log"; return 1; }
  echo "pgbouncer ($mode pooling) on 127.0.0.1:$bouncer_port in front of 127.0.0.1:$pg (pid ${server_pids[$index]})"
}
