#!/usr/bin/env bash
# The long fuzzing run: ten million executions of each fast target (replies, configuration
# file and saves merged into it, page scripts), then the workbook reader for as long as
# given (an hour by default).
# Usage: fuzz/long-run.sh [WORKBOOK_SECONDS]
set -uo pipefail
here=$(dirname "$0")
"$here/run.sh" --runs 10000000 reply_fuzz config_file_fuzz settings_merge_fuzz page_script_fuzz
fast=$?
"$here/run.sh" "${1:-3600}" workbook_fuzz
exit $((fast || $?))
