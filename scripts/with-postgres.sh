#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL server: a fresh cluster in a temporary folder,
# listening on 127.0.0.1 at a free port, trusted for local connections, stopped and removed when
# the command ends. The command finds the server in Z5_TEST_POSTGRES (a libpq connection string).
# When no server can be started, Z5_TEST_POSTGRES_UNAVAILABLE says why and the command runs
# without one (the tests that need the server skip with that reason).
#
#   scripts/with-postgres.sh ctest --preset default
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

unavailable() {
  export Z5_TEST_POSTGRES_UNAVAILABLE="$1"
  unset Z5_TEST_POSTGRES
  echo "== PostgreSQL: not started ($1); its tests will be skipped" >&2
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' \
    2>/dev/null || echo $((20000 + RANDOM % 30000))
}

start_server() {
  local pgbin
  pgbin=$(pg_config --bindir 2>/dev/null) || true
  if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  fi
  if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ] || [ ! -x "$pgbin/pg_ctl" ]; then
    unavailable "initdb and pg_ctl of PostgreSQL are not installed"
    return 1
  fi
  PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/z5-postgres.XXXXXX") || {
    unavailable "cannot make a temporary folder"
    return 1
  }
  mkdir -p "$PG_DIR/sock"
  # The server refuses to run as root: run it as the postgres user then.
  PG_AS=()
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      unavailable "running as root and there is no postgres user to run the server"
      return 1
    fi
    chown -R postgres:postgres "$PG_DIR"
    PG_AS=(runuser -u postgres --)
  fi
  if ! "${PG_AS[@]}" "$pgbin/initdb" -D "$PG_DIR/data" -U postgres -A trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$PG_DIR/initdb.log" 2>&1; then
    unavailable "initdb failed: $(tail -n 3 "$PG_DIR/initdb.log" | tr '\n' ' ')"
    return 1
  fi
  local attempt port
  for attempt in 1 2 3 4 5; do
    port=$(free_port)
    if "${PG_AS[@]}" "$pgbin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 30 \
      -o "-k $PG_DIR/sock -p $port -c listen_addresses=127.0.0.1 -c fsync=off" \
      start >/dev/null 2>&1; then
      PG_CTL="$pgbin/pg_ctl"
      export Z5_TEST_POSTGRES="host=127.0.0.1 port=$port user=postgres dbname=postgres"
      unset Z5_TEST_POSTGRES_UNAVAILABLE
      echo "== PostgreSQL: test server on 127.0.0.1:$port" >&2
      return 0
    fi
  done
  unavailable "the server did not start: $(tail -n 3 "$PG_DIR/server.log" 2>/dev/null | tr '\n' ' ')"
  return 1
}

stop_server() {
  if [ -n "${PG_CTL:-}" ]; then
    "${PG_AS[@]}" "$PG_CTL" -D "$PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  if [ -n "${PG_DIR:-}" ]; then rm -rf "$PG_DIR"; fi
}

PG_DIR=""
PG_CTL=""
PG_AS=()
trap stop_server EXIT
trap 'exit 130' INT TERM
start_server
"$@"
