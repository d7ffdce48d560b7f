#!/usr/bin/env bash
# demo_printers_test.sh <tarnkit-printer-sim>: the demo's printer start (Example/demo/printers).
# A printer that cannot start is reported at once, after its own error; an address that another
# program holds is waited for, and the wait is announced.
set -euo pipefail
simulator=$1
printer_logs=$(mktemp -d)
source "$(dirname "$0")/../../../Example/demo/printers"
trap 'stop_printers; rm -rf "$printer_logs"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

# expect_in <file> <text>
expect_in() { grep -qF -- "$2" "$1" || fail "\"$2\" not in $1: $(cat "$1")"; }

start=$SECONDS
if start_printer 10.0.0.1 >"$printer_logs/out" 2>&1; then fail "a printer started on 10.0.0.1"; fi
((SECONDS - start <= 3)) || fail "the failed start took $((SECONDS - start)) s"
expect_in "$printer_logs/out" "wrong value for --address: 10.0.0.1 (not a 127.0.0.0/8 address)"
expect_in "$printer_logs/out" "the simulated printer on 10.0.0.1 did not start (exit code 2)"

# Another program on a free address of its own for two seconds.
"$simulator" --lifetime 2 >"$printer_logs/holder" &
holder=$!
until grep -q '^listening on' "$printer_logs/holder"; do
  kill -0 "$holder" 2>/dev/null || fail "the holding simulator did not start"
  sleep 0.1
done
address=$(sed -n 's/^listening on \([0-9.]*\) .*/\1/p' "$printer_logs/holder")
start_printer "$address" 2>"$printer_logs/errors" || fail "no printer on $address once it was free"
wait "$holder"
expect_in "$printer_logs/errors" "cannot listen on $address:3007: Address already in use; waiting up to 60 s for it"
expect_in "$(printer_log "$address")" "listening on $address ports 3007 and 9100"
echo "passed"
