#!/usr/bin/env bash
# check_submit.sh CASE EXIT_CODE OUTPUT_DIR SETUP MAKE_COMPANY APPSERVER MORTEKS KQSTORE LAST COMMAND...
# A submission through kqhost under a fixed clock: check_hosted.sh runs
# COMMAND and compares its output with hosted/CASE.out, then kqstore prints
# the LAST stored jobs of DEMO01, which must equal submit/CASE.jobs.
set -uo pipefail
name="$1"; expected_rc="$2"; out_dir="$3"; setup="$4"; make_company="$5"; appserver="$6"; morteks="$7"
kqstore="$8"; last="$9"
shift 9
here="$(cd "$(dirname "$0")" && pwd)"
export KQR_NOW=2026-12-19T08:30:15
"$here/check_hosted.sh" "$name" "$expected_rc" "$out_dir" "$setup" "$make_company" "$appserver" "$morteks" "$@" ||
  exit 1
jobs="$out_dir/$name.jobs"
"$kqstore" --data "$out_dir/data" --database DEMO01 jobs --last "$last" >"$jobs" || { cat "$jobs"; exit 1; }
diff -u "$here/submit/$name.jobs" "$jobs" || exit 1
echo "ok: $name stored"
