#!/usr/bin/env bash
# check_kqhost_start.sh CASE EXIT_CODE OUTPUT_DIR SETUP FOLDER FIRST_LINE BUILD_DIR COMMAND...
# Runs COMMAND (kqhost and its arguments) in FOLDER, without a display and
# without LD_LIBRARY_PATH, against a client set-up made under OUTPUT_DIR
# (scripts/hosted-env.sh, then changed by SETUP), and compares its exit
# code and the first line of its standard error with FIRST_LINE (empty:
# nothing on standard error), and its standard output with start/CASE.out
# when there is one. In FIRST_LINE and COMMAND, @WORK@ stands for the set-up
# folder; the set-up's host configuration comes first, so a --config of
# the case's own stands. SETUP is
#   full        everything there
#   noregfile   no registry file
#   nokey       a registry file without the platform's key
#   noclient    no client INI
#   nodata      no data folder
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; setup="$4"; folder="$5"; first_line="$6"; build="$7"
shift 7
cases="$(cd "$(dirname "$0")/start" && pwd)"
source "$(dirname "$0")/../../scripts/hosted-env.sh"
kq_hosted_env "$build" "$out_dir" >/dev/null || exit 1
case "$setup" in
  full) ;;
  noregfile) rm "$work/registry.ini" ;;
  nokey) : > "$work/registry.ini" ;;
  noclient) rm "$work/client/CorvaneC.ini" ;;
  nodata) rm -r "$work/data" ;;
  *) echo "unknown set-up $setup"; exit 1 ;;
esac
# Qt's own folder, so that it has nothing to say about it.
mkdir -m 700 "$work/run"
first_line="${first_line//@WORK@/$work}"
command=()
for a in "$@"; do command+=("${a//@WORK@/$work}"); done

out="$work/$name.out"; err="$work/$name.err"
(cd "$folder" && env -u LD_LIBRARY_PATH -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work/run" \
   "${command[0]}" --config "$work/kqhost.ini" "${command[@]:1}" >"$out" 2>"$err")
rc=$?
ok=1
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
got="$(head -n 1 "$err")"
if [[ "$got" != "$first_line" ]]; then
  printf 'first line of standard error:\n  got      %s\n  expected %s\n' "$got" "$first_line"; ok=0
fi
if [[ -f "$cases/$name.out" ]]; then diff -u "$cases/$name.out" "$out" || ok=0; fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; echo "--- standard output:"; cat "$out"; exit 1; fi
echo "ok: $name"
