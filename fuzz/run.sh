#!/bin/sh
# Builds the workbook reader's fuzz target with clang (in build-fuzz) and runs it for the
# given number of seconds from a seed corpus; exits non-zero when it finds a crash, a
# hang or runaway memory. Usage: fuzz/run.sh SECONDS
set -eu
duration=${1:?usage: fuzz/run.sh SECONDS}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMO_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target workbook_fuzz

# Seeds: the small committed workbooks and those that xlwt writes for the tests.
corpus=$build/corpus
mkdir -p "$corpus" "$build/seeds"
cp "$root"/fuzz/seeds/*.xls "$corpus"/
/usr/bin/python3 "$root/tests/core/workbook/make_fixtures.py" "$build/seeds" --xlwt-only
cp "$build"/seeds/*.xls "$corpus"/

exec "$build/workbook_fuzz" "$corpus" -max_total_time="$duration" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict="$root/fuzz/workbook.dict" -artifact_prefix="$build/" -print_final_stats=1
