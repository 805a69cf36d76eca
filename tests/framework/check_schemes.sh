#!/usr/bin/env bash
# check_schemes.sh FLAVOUR SETUP OUTPUT_DIR MAKE_COMPANY APPSERVER MORTEKS KQSTORE KQHOST PLUGIN STEPS
# Condition schemes through kqhost: the batch runs of schemes/STEPS, one
# after another on one data folder, each under its fixed clock. For
# tstopt.steps: save two schemes (one with a date rule), save the first
# again (the dialog asks before replacing), open it on a later day and
# submit what came back, rename it (three refusals, then a new name),
# delete it (No, then Yes). After each run its output must equal
# schemes/STEP.out and "kqstore schemes" schemes/STEP.schemes (a file
# STEP_FLAVOUR.* is taken first); a run that submits (a STEP.jobs or
# STEP_FLAVOUR.jobs file) also its stored job. SETUP: local (the server
# in-process) or socket (kqappserver on a loopback port).
set -uo pipefail
flavour="$1"; setup="$2"; out_dir="$3"; make_company="$4"; appserver="$5"; morteks="$6"; kqstore="$7"
kqhost="$8"; plugin="$9"; steps_file="${10}"
cases="$(cd "$(dirname "$0")/schemes" && pwd)"
build="$(cd "$(dirname "$make_company")/.." && pwd)"
source "$(dirname "$0")/../../scripts/hosted-env.sh"
kq_hosted_env "$build" "$out_dir" >/dev/null || exit 1
printf '[MortekS.dmMortek]\nLibrary=%s\nFactory=KqCreateObject\n' "$morteks" > "$work/com.ini"

server_pid=""
if [[ "$setup" == socket ]]; then
  # The server's clock is the day the scheme is opened (the job it stores).
  coproc SERVER { KQR_NOW=2027-01-20T10:00:00 exec "$appserver" --listen 127.0.0.1:0 --data "$work/data"; }
  server_pid=$SERVER_PID
  read -r first <&"${SERVER[0]}"
  port="${first##*:}"
  printf '[Server Information]\nComputerName=localhost\nServerPort=%s\n' "$port" > "$work/client/CorvaneC.ini"
fi
stop_server() { [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; }
trap stop_server EXIT

# Lines of the steps file: step|clock|exit code|kqhost arguments.
mapfile -t steps < <(grep -v '^#' "$cases/$steps_file" | grep -v '^$')
ok=1
golden() {  # step suffix: the flavour's file, else the common one
  if [[ -f "$cases/$1_$flavour.$2" ]]; then echo "$cases/$1_$flavour.$2"; else echo "$cases/$1.$2"; fi
}
compare() {  # expected actual
  if [[ ! -f "$1" ]]; then echo "missing $1"; ok=0; return; fi
  diff -u "$1" "$2" || ok=0
}
for s in "${steps[@]}"; do
  IFS='|' read -r step clock rc argline <<<"$s"
  read -ra args <<<"$argline"
  out="$work/$step.out"; err="$work/$step.err"
  (cd "$cases" && env -u LD_LIBRARY_PATH KQR_NOW="$clock" "$kqhost" --batch "${args[@]}" --config "$work/kqhost.ini" \
     "$plugin" >"$out" 2>"$err")
  got=$?
  if [[ "$got" != "$rc" ]]; then echo "$step: exit code $got, expected $rc"; cat "$err"; ok=0; fi
  compare "$(golden "$step" out)" "$out"
  "$kqstore" --data "$work/data" --database DEMO01 schemes >"$work/$step.schemes" 2>&1 || ok=0
  compare "$(golden "$step" schemes)" "$work/$step.schemes"
  jobs="$(golden "$step" jobs)"
  if [[ -f "$jobs" ]]; then
    "$kqstore" --data "$work/data" --database DEMO01 jobs --last 1 >"$work/$step.jobs" 2>&1 || ok=0
    compare "$jobs" "$work/$step.jobs"
  fi
done
[[ "$ok" == 1 ]] || exit 1
echo "ok: $steps_file $flavour $setup"
