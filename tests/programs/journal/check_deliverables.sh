#!/usr/bin/env bash
# check_deliverables.sh LOAD_CONTROLLER CURRENT_SO OLDER_SO
# Both deliverables as the host sees them (only GetController exported, the
# product version, the $ORIGIN run path, loadable), then what the older one
# must not contain: each name below is in the current deliverable and in
# no symbol of the older one. The older one imports the image list's
# GetBitmap for its OK glyph.
set -uo pipefail
load="$1"; current="$2"; older="$3"
check_plugin="$(cd "$(dirname "$0")/../../fixtures/plugin" && pwd)/check_plugin.sh"
"$check_plugin" "$current" 9.0 "$load" || exit 1
"$check_plugin" "$older" 7.0 "$load" || exit 1

current_names="$(nm -C "$current")"; older_names="$(nm -C "$older")"
ok=1
for name in TKqEdit:: TKqDBEdit:: TKqBtnDBEdit:: TfrmNotify:: TfrmPortalUser:: TfrmKQDialog:: \
            HookDataSetFields chkNotifyClick btnNotifyClick rbEveryHourClick DisabledGlyph \
            NewXmlDoc InvokeWebService; do
  grep -qF "$name" <<< "$current_names" || { echo "current: no $name"; ok=0; }
  grep -qF "$name" <<< "$older_names" && { echo "older: has $name"; ok=0; }
done
grep -qF "TDBLabel::" <<< "$older_names" || { echo "older: no TDBLabel"; ok=0; }
older_imports="$(nm -C -u "$older")"
grep -qF "kq::TCustomImageList::GetBitmap(" <<< "$older_imports" || { echo "older: GetBitmap not imported"; ok=0; }
[[ "$ok" == 1 ]] || exit 1
echo "ok: both deliverables"
