#!/usr/bin/env bash
# Builds and runs the core tests under the address and undefined-behaviour sanitizers (in
# build-asan/, which also holds the fuzz targets), then the tests of the pieces that share
# data between threads under the thread sanitizer (in build-tsan/). The core tests that
# print need the private CUPS of tools/cups/start-cups.sh in their environment, as for
# tools/run-tests.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
asan_build=${VELMO_ASAN_BUILD:-$root/build-asan}
tsan_build=${VELMO_TSAN_BUILD:-$root/build-tsan}

# The print queue and worker, the configuration store with concurrent readers and writers,
# the import's threads and its conversion ahead of the uploads, the HTTP client used from
# several threads and the support log.
thread_tests=(print_test config_test import_threads_test import_request_test net_test support_log_test)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

"$root/tools/sanitize/build.sh" address,undefined "$asan_build"
ctest --test-dir "$asan_build" --output-on-failure --parallel "$(nproc)" -L core

"$root/tools/sanitize/build.sh" thread "$tsan_build" "${thread_tests[@]}"
ctest --test-dir "$tsan_build" --output-on-failure --parallel "$(nproc)" \
  -R "^($(IFS='|'; echo "${thread_tests[*]}"))\$"
