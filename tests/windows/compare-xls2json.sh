#!/usr/bin/env bash
# Runs the Linux build's xls2json and xls2json.exe (through RUNNER, e.g. Wine) on every
# workbook in the given folders, and on a file that is not there, and fails unless both
# print the very same bytes and end with the same exit status. With --no-xlsx the .xlsx
# workbooks are left out, for a Windows build without the .xlsx reader.
# Usage: compare-xls2json.sh [--no-xlsx] RUNNER LINUX_XLS2JSON WINDOWS_XLS2JSON FOLDER...
set -uo pipefail
patterns=("*.xls" "*.xlsx")
if [[ ${1:-} == --no-xlsx ]]; then
  patterns=("*.xls")
  shift
fi
runner=$1 linux=$2 windows=$3
shift 3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

files=()
for folder in "$@"; do
  for pattern in "${patterns[@]}"; do
    files+=("$folder"/$pattern)
  done
done
files+=("$out/missing.xls")

compared=0 differing=0
for file in "${files[@]}"; do
  [[ -e $file || $file == "$out/missing.xls" ]] || continue
  "$linux" "$file" >"$out/linux" 2>/dev/null
  linux_status=$?
  "$runner" "$windows" "$file" >"$out/windows" 2>/dev/null
  windows_status=$?
  compared=$((compared + 1))
  if [[ $linux_status != "$windows_status" ]] || ! cmp -s "$out/linux" "$out/windows"; then
    differing=$((differing + 1))
    echo "DIFFERS: $file (exit $linux_status and $windows_status; $(wc -c <"$out/linux") and $(wc -c <"$out/windows") bytes)"
    cmp "$out/linux" "$out/windows" | head -n 1
  else
    echo "same: $file (exit $linux_status, $(wc -c <"$out/linux") bytes)"
  fi
done
echo "$compared workbooks compared, $differing differ"
[[ $compared -gt 1 && $differing -eq 0 ]]
