#!/usr/bin/env bash
# Starts the throwaway servers the tests talk to, on loopback, and prints
# the environment the tests read (eval its output):
#   PostgreSQL: a new cluster in a temporary folder; KEST_TEST_PG is the
#   libpq connection string of an empty database "kest_test" owned by the
#   superuser "kest" (trust authentication: the cluster lives for one run).
#   SMTP: scripts/smtp-sink.py on loopback; KEST_TEST_SMTP is its host:port,
#   KEST_TEST_SMTP_DIR the folder where it stores each message it receives.
# Stop them with: scripts/test-servers.sh stop <folder>
# Restart the PostgreSQL server under its clients: scripts/test-servers.sh restart <folder>
set -euo pipefail

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)

if [ "${1:-}" = "restart" ]; then
  dir=$2
  run=""; [ "$(id -u)" -eq 0 ] && run="runuser -u postgres --"
  $run "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -m immediate -w -t 60 restart >/dev/null
  exit 0
fi

if [ "${1:-}" = "stop" ]; then
  dir=$2
  [ -f "$dir/smtp.pid" ] && kill "$(cat "$dir/smtp.pid")" 2>/dev/null || true
  [ -d "$dir/pg" ] && { run=""; [ "$(id -u)" -eq 0 ] && run="runuser -u postgres --"; $run "$pgbin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true; }
  rm -rf "$dir"
  exit 0
fi

dir=$(mktemp -d /tmp/kest-servers.XXXXXX)
run=""
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  chown postgres "$dir"
  run="runuser -u postgres --"
fi

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
$run "$pgbin/initdb" -D "$dir/pg" -U kest -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
$run "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -w -t 60 \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" start >/dev/null
"$pgbin/createdb" -h 127.0.0.1 -p "$port" -U kest kest_test

here=$(cd "$(dirname "$0")" && pwd)
smtpport=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$dir/smtp"
nohup /usr/bin/python3 "$here/smtp-sink.py" "$dir/smtp" "$smtpport" >"$dir/smtp.log" 2>&1 </dev/null &
echo $! >"$dir/smtp.pid"
for _ in $(seq 1 100); do
  /usr/bin/python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1",int(sys.argv[1])),1).close()' "$smtpport" 2>/dev/null && break
  sleep 0.1
done

echo "export KEST_TEST_SERVERS='$dir'"
echo "export KEST_TEST_SMTP='127.0.0.1:$smtpport'"
echo "export KEST_TEST_SMTP_DIR='$dir/smtp'"
echo "export KEST_TEST_PG='host=127.0.0.1 port=$port user=kest dbname=kest_test'"
