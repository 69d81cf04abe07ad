#!/usr/bin/env bash
# Builds the fuzz targets (tools/sanitize/build.sh: clang, libFuzzer, the address and
# undefined-behaviour sanitizers, in build-asan/) and runs each from its seeds, either for
# SECONDS or for RUNS executions, as many at once as there are processors. Prints one line
# per target (executions, seconds, crashes) and exits non-zero when any target finds a
# crash, a hang or runaway memory; what made it fail is kept as
# build-asan/fuzz/<target>-crash-... and so on.
# Usage: fuzz/run.sh SECONDS [TARGET...] | fuzz/run.sh --runs RUNS [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMO_ASAN_BUILD:-$root/build-asan}
seconds=${1:?usage: fuzz/run.sh SECONDS|--runs RUNS [TARGET...]}
run_count=
if [[ $1 == --runs ]]; then
  run_count=${2:?usage: fuzz/run.sh --runs RUNS [TARGET...]}
  shift
fi
shift
targets=("$@")
((${#targets[@]})) || targets=(reply_fuzz config_file_fuzz settings_merge_fuzz page_script_fuzz workbook_fuzz xlsx_fuzz)

"$root/tools/sanitize/build.sh" address,undefined "$build" "${targets[@]}"
/usr/bin/python3 "$root/fuzz/make_seeds.py" "$build/fuzz/seeds"

# Workbooks reach past the compound file's sectors and the records' continuations.
declare -A max_len=([workbook_fuzz]=262144 [xlsx_fuzz]=65536)
declare -A dict=([workbook_fuzz]=$root/fuzz/workbook.dict [reply_fuzz]=$root/fuzz/reply.dict
                 [xlsx_fuzz]=$root/fuzz/xlsx.dict)
# The settings merge goes through the same reading and writing as config_file_fuzz, which has
# the whole time: a third of it is enough for what the merge adds. The .xlsx reader's XML is
# parsed by expat: a third is enough for the reading of cells on top of it.
declare -A time_share=([settings_merge_fuzz]=3 [xlsx_fuzz]=3)

# One target: its line of the summary in $build/fuzz/<target>.summary, its status as the exit code.
run_target() {
  local target=$1 corpus=$build/fuzz/corpus/$1 log=$build/fuzz/$1.log started status=0 runs crashes=0
  mkdir -p "$corpus"
  cp "$build/fuzz/seeds/$target"/* "$corpus"/
  local limit=-runs=$run_count share=${time_share[$target]:-1}
  [[ -n $run_count ]] || limit=-max_total_time=$((seconds > share ? seconds / share : 1))
  local options=("$limit" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$target]:-16384}"
                 -artifact_prefix="$build/fuzz/$target-" -print_final_stats=1)
  [[ -n ${dict[$target]:-} ]] && options+=(-dict="${dict[$target]}")
  started=$(date +%s)
  "$build/fuzz/$target" "$corpus" "${options[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((status != 0)); then
    crashes=1
    tail -40 "$log" >&2
  fi
  printf '%-18s %12s executions %6d s  %d crashes\n' "$target" "${runs:-?}" $(($(date +%s) - started)) $crashes \
    >"$build/fuzz/$target.summary"
  return $((crashes))
}

# As many targets at once as there are processors: each still has a whole one for its time.
failed=0
running=0
for target in "${targets[@]}"; do
  if ((running >= $(nproc))); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "$build/fuzz/$target.summary"
done
exit $failed
