#!/usr/bin/env bash
# Checks that a change of the text engine or of the workbook imports leaves every workbook as it
# was: converts every .xls, .xlsx and .ods under tests/fixtures, and any further workbooks given
# (the benchmarks'), to .mltd and back into its own format, and keeps or compares the outputs byte
# for byte (a package's entries). A workbook that fails keeps its error message, which is compared in the same way.
#
#   bench/sheetcheck.sh HOST FOLDER [WORKBOOK...]
#
# HOST is a quillex host binary. Run it once on the tree before the change with a new FOLDER
# (the outputs are kept there), then on the changed tree with the same FOLDER: each output is then
# said to be the same or to differ, and the exit status is non-zero when any differs.
set -uo pipefail
[ $# -ge 2 ] || { sed -n '2,11p' "$0"; exit 2; }
host=$1 folder=$2
shift 2
root="$(cd "$(dirname "$0")/.." && pwd)"
compare=
[ -d "$folder" ] && [ -n "$(ls -A "$folder")" ] && compare=1
mkdir -p "$folder"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
mapfile -t workbooks < <(cd "$root" && find tests/fixtures \( -name '*.xls' -o -name '*.xlsx' -o -name '*.ods' \) | sort)
workbooks=("${workbooks[@]/#/$root/}" "$@")

# One output: made into the work folder, then kept or compared.
check() {
  local name=$1
  if [ -z "$compare" ]; then
    mv "$work/$name" "$folder/$name"
  elif cmp -s "$folder/$name" "$work/$name"; then
    echo "same     $name"
  else
    echo "differs  $name"
    status=1
  fi
  rm -f "$work/$name"
}

# A package replaced by its entries' names, sizes and digests, in the package's order.
unpacked() {
  /usr/bin/python3 - "$1" <<'PY'
import hashlib, sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path) as package:
    lines = [f"{i.filename} {i.file_size} {hashlib.sha256(package.read(i)).hexdigest()}\n" for i in package.infolist()]
open(path, "w").writelines(lines)
PY
}

for workbook in "${workbooks[@]}"; do
  extension=${workbook##*.}
  name=$(echo "${workbook#"$root"/}" | tr '/' '_')
  for out in "$name.mltd" "$name.again.$extension"; do
    if ! "$host" convert "$workbook" "$work/$out" >/dev/null 2>"$work/$out.err"; then
      rm -f "$work/$out"
      sed "s|$work/||g" "$work/$out.err" >"$work/$out"
    fi
    rm -f "$work/$out.err"
    # A package's zip carries the time it was written: its entries are compared, not its bytes.
    case $out in
      *.xlsx | *.ods) [ -s "$work/$out" ] && head -c 2 "$work/$out" | grep -q PK && unpacked "$work/$out" ;;
    esac
    check "$out"
  done
done
[ -z "$compare" ] && echo "kept $(ls "$folder" | wc -l) outputs in $folder"
exit $status
