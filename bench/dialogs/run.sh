#!/usr/bin/env bash
# Times the editors at the program's limits: 100 groups of 1,000 items each.
set -euo pipefail
: "${BENCH_BUILD:?set BENCH_BUILD to the release build folder}"
QT_QPA_PLATFORM=offscreen "$BENCH_BUILD/bench/dialogs/bench_editing"
