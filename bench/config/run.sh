#!/usr/bin/env bash
# Times saving the settings at the program's limits (100 groups of 1,000 items), as the window saves a
# moment after every edit: with nothing to merge, after another program saved, and with nothing to write.
set -euo pipefail
: "${BENCH_BUILD:?set BENCH_BUILD to the release build folder}"
"$BENCH_BUILD/bench/config/bench_settings_save"
