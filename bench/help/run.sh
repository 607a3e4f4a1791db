#!/usr/bin/env bash
# Renders generated help pages (mixed markup, damaged pages, large pictures) and prints the times; then
# times F1 to the painted manual and pointer moves over a page of many links.
set -euo pipefail
: "${BENCH_BUILD:?set BENCH_BUILD to the release build folder}"
QT_QPA_PLATFORM=offscreen "$BENCH_BUILD/bench/help/bench_help_render"
QT_QPA_PLATFORM=offscreen "$BENCH_BUILD/bench/help/bench_help_viewer"
