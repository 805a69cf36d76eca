#!/usr/bin/env bash
# check_generations.sh OUTPUT_DIR MAKE_COMPANY MORTEKS KQSTORE KQHOST CURRENT_SO OLDER_SO
# Runs every case of generations/cases with one kqhost binary, first on the
# current deliverable, then on the older one, each against a fresh client
# set-up (server in-process) under a fixed clock. What a run shows is its
# exit code, standard output and error and the job kqstore finds stored;
# the report lists per case "same" or the diff from current to older, and
# must equal generations/differences.txt.
set -uo pipefail
out_dir="$1"; make_company="$2"; morteks="$3"; kqstore="$4"; kqhost="$5"
declare -A plugin=([current]="$6" [older]="$7")
here="$(cd "$(dirname "$0")" && pwd)"
cases="$here/generations"
build="$(cd "$(dirname "$make_company")/.." && pwd)"
export KQR_NOW=2026-12-19T08:30:15
rm -rf "$out_dir"; mkdir -p "$out_dir"
report="$out_dir/differences.txt"
: > "$report"

run_case() {  # run_case NAME FLAVOUR SQL ARGS...
  local name="$1" fl="$2" sql="$3"; shift 3
  local dir="$out_dir/$fl-$name" shown
  shown="$out_dir/$fl-$name.shown"
  (
    source "$here/../../scripts/hosted-env.sh"
    KQ_COMPANY_SQL="${sql:+$cases/$sql}" kq_hosted_env "$build" "$dir" >/dev/null || exit 1
    printf '[MortekS.dmMortek]\nLibrary=%s\nFactory=KqCreateObject\n' "$morteks" > "$work/com.ini"
    cd "$cases" && env -u LD_LIBRARY_PATH "$kqhost" "$@" --config "$work/kqhost.ini" "${plugin[$fl]}" \
      >"$dir/out" 2>"$dir/err"
    echo "exit code $?"
    echo "-- output"; cat "$dir/out"
    echo "-- errors"; sed "s|${plugin[$fl]%/*}|DELIVER|g" "$dir/err"
    echo "-- stored"; "$kqstore" --data "$work/data" --database DEMO01 jobs --last 1
  ) > "$shown" 2>&1
}

while IFS='|' read -r name sql argline; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  read -ra args <<< "$argline"
  run_case "$name" current "$sql" "${args[@]}"
  run_case "$name" older "$sql" "${args[@]}"
  echo "== $name" >> "$report"
  if cmp -s "$out_dir/current-$name.shown" "$out_dir/older-$name.shown"; then
    echo "same" >> "$report"
  else
    diff -U1 --label current --label older "$out_dir/current-$name.shown" "$out_dir/older-$name.shown" >> "$report"
  fi
done < "$cases/cases"

diff -u "$cases/differences.txt" "$report" || exit 1
echo "ok: the generations differ where expected"
