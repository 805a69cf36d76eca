#!/usr/bin/env bash
# check_kqhost.sh CASE EXIT_CODE OUTPUT_DIR COMMAND...
# Runs COMMAND (kqhost and its arguments) in the folder of the expected
# files, without LD_LIBRARY_PATH, against a client set-up made under
# OUTPUT_DIR (scripts/hosted-env.sh, with the company databases DB01 and
# NODB the cases' host.ini names), and compares its exit code, its
# standard output with CASE.out and, when there is one, its standard error
# with CASE.err.
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; shift 3
cases="$(cd "$(dirname "$0")/kqhost" && pwd)"
build="$(cd "$(dirname "$1")/.." && pwd)"
source "$(dirname "$0")/../../scripts/hosted-env.sh"
kq_hosted_env "$build" "$out_dir" >/dev/null || exit 1
for db in DB01 NODB; do "$build/bin/kqtest_make_company" "$work/kqhost.ini" "$db" || exit 1; done
out="$work/$name.out"; err="$work/$name.err"
(cd "$cases" && env -u LD_LIBRARY_PATH "$@" >"$out" 2>"$err")
rc=$?
ok=1
if [[ "$rc" != "$expected_rc" ]]; then echo "exit code $rc, expected $expected_rc"; ok=0; fi
diff -u "$cases/$name.out" "$out" || ok=0
if [[ -f "$cases/$name.err" ]]; then diff -u "$cases/$name.err" "$err" || ok=0; fi
if [[ "$ok" != 1 ]]; then echo "--- standard error:"; cat "$err"; exit 1; fi
echo "ok: $name"
