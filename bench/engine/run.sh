#!/usr/bin/env bash
# The engine's figures beside the usual tools, each operation measured side by side in one hyperfine run
# with the page cache dropped before every run (as root). Prints median times and the ratios.
#   BENCH_BUILD    release build folder (set by `make bench`)
#   BENCH_SCRATCH  scratch folder on the real disk (default /var/tmp/tessel-bench-engine)
#   BENCH_RUNS     runs per command (default 5)
#   BENCH_SCALE=1  also the 200,000-file memory check (takes minutes)
#   BENCH_BASELINE an engine_bench built from an earlier version: W1 first backup, re-run and mirror and
#                  W3 first backup run it too
#   BENCH_ONLY     only these parts, by name (default all): w1-first w1-workers w1-same w1-touched
#                  w1-mirror w2-same w1-durable w3 sparse inside versions program
set -euo pipefail
build=${BENCH_BUILD:?BENCH_BUILD must name the release build folder}
driver=$build/bench/engine/engine_bench
program=$build/tesselbackup
scratch=${BENCH_SCRATCH:-/var/tmp/tessel-bench-engine}
runs=${BENCH_RUNS:-5}
[[ -x $driver ]] || { echo "engine bench: $driver is not built" >&2; exit 1; }
for tool in hyperfine rsync; do
  command -v $tool >/dev/null || { echo "engine bench: $tool is missing (scripts/install-deps.sh bench)" >&2; exit 1; }
done

mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
cleanup() { rm -rf "$scratch"; }
trap cleanup EXIT
export XDG_DATA_HOME=$scratch/data # the trash of mirror runs lands here, inside the scratch folder

drop='sync'
if [[ $(id -u) == 0 && -w /proc/sys/vm/drop_caches ]]; then
  drop='sync; echo 3 > /proc/sys/vm/drop_caches'
else
  echo "(not root: the page cache is not dropped between runs)"
fi

want() { [[ -z ${BENCH_ONLY:-} || " $BENCH_ONLY " == *" $1 "* ]]; }
echo "making workloads in $scratch ..."
"$driver" make W1 "$scratch/src/w1"
if want w2-same || want inside; then "$driver" make W2 "$scratch/src/w2"; fi
if want w3 || want program; then "$driver" make W3 "$scratch/src/w3"; fi
if want sparse; then "$driver" make SPARSE "$scratch/src/sparse"; fi
if [[ -n ${BENCH_BASELINE:-} && ! -x $BENCH_BASELINE ]]; then
  echo "engine bench: $BENCH_BASELINE is not built" >&2; exit 1
fi
before() { # before <arguments of run>: hyperfine's name and command for the baseline, when there is one
  before=()
  [[ -z ${BENCH_BASELINE:-} ]] || before=(-n "engine before" "$BENCH_BASELINE run $*")
}

results=$scratch/results
mkdir -p "$results"
report() { # report <csv> <title>: medians and ratios against the first command
  echo "$2"
  awk -F, 'NR == 1 { next } NR == 2 { base = $4 }
    { printf "  %-28s median %9.1f ms   ratio engine/this %5.2f\n", $1, $4 * 1000, base / $4 }' "$1"
}
bench() { # bench <name> <title> <prepare> -n name cmd ...
  local name=$1 title=$2 prepare=$3; shift 3
  hyperfine --style none --runs "$runs" --prepare "$prepare" --export-csv "$results/$name.csv" "$@" >/dev/null
  report "$results/$name.csv" "$title"
}

w1=$scratch/src/w1 w2=$scratch/src/w2 w3=$scratch/src/w3 out=$scratch/out

if want w1-first; then
before "$w1 $out 0 0"
bench w1-first "W1 first full backup (20,000 small files)" "rm -rf $out; mkdir -p $out; $drop" \
  -n engine "$driver run $w1 $out 0 0" "${before[@]}" \
  -n "cp -a" "cp -a $w1 $out/" -n "rsync -a" "rsync -a $w1 $out/"
fi

# Workers listing folders ahead of the walk (TESSEL_WORKERS), against time, beside the tools.
by_workers() { # by_workers <copytype>: the engine's W1 run with 1, 2, 4, 8 and 16 workers
  commands=()
  for n in 1 2 4 8 16; do
    commands+=(-n "engine $n workers" "env TESSEL_WORKERS=$n $driver run $w1 $out $1 0")
  done
}
if want w1-workers; then
by_workers 0
bench w1-first-workers "W1 first full backup by workers (the base is 1 worker)" "rm -rf $out; mkdir -p $out; $drop" \
  "${commands[@]}" -n "cp -a" "cp -a $w1 $out/" -n "rsync -a" "rsync -a $w1 $out/"
rm -rf "$out"; mkdir -p "$out"; cp -a "$w1" "$out/"
by_workers 1
bench w1-same-workers "W1 re-run, nothing changed, by workers (the base is 1 worker)" "$drop" \
  "${commands[@]}" -n "cp -au" "cp -au $w1 $out/" -n "rsync -a --update" "rsync -a --update $w1 $out/"
fi

if want w1-same || want w1-touched; then
rm -rf "$out"; mkdir -p "$out"; cp -a "$w1" "$out/"
before "$w1 $out 1 0"
bench w1-same "W1 re-run, nothing changed (copy only if newer)" "$drop" \
  -n engine "$driver run $w1 $out 1 0" "${before[@]}" -n "cp -au" "cp -au $w1 $out/" \
  -n "rsync -a --update" "rsync -a --update $w1 $out/" -n "stat pass" "$driver stat $w1 $out/w1"

bench w1-touched "W1 re-run after touching 1% of the files" "$driver touch $w1 1; $drop" \
  -n engine "$driver run $w1 $out 1 0" -n "cp -au" "cp -au $w1 $out/" \
  -n "rsync -a --update" "rsync -a --update $w1 $out/"
fi

# Mirror: the source lacks 10% of the files; before every run the destination gets them back.
if want w1-mirror; then
mirror=$scratch/mirror mirrorout=$scratch/mirrorout
rm -rf "$mirror" "$mirrorout"; mkdir -p "$mirror" "$mirrorout"
cp -a "$w1" "$mirror/"; "$driver" delete "$mirror/w1" 10
before "$mirror/w1 $mirrorout 1 2"
bench w1-mirror "W1 mirror after deleting 10% of the source (engine deletes into the trash)" \
  "rsync -a $w1/ $mirrorout/w1/; rm -rf $XDG_DATA_HOME; $drop" \
  -n engine "$driver run $mirror/w1 $mirrorout 1 2" "${before[@]}" \
  -n "rsync -a --delete" "rsync -a --delete $mirror/w1/ $mirrorout/w1/"
rm -rf "$mirror" "$mirrorout"
fi

if want w2-same; then
rm -rf "$out"; mkdir -p "$out"; cp -a "$w2" "$out/"
bench w2-same "W2 re-run, nothing changed: a run's fixed cost beside the walk" "$drop" \
  -n engine "$driver run $w2 $out 1 0" -n "stat pass" "$driver stat $w2 $out/w2"
fi

# On the disk when done: a run's end flushes (syncfs) every file system it wrote to before it reports;
# beside it the same without the flush, and `cp -a` followed by `sync` (which flushes every file system).
if want w1-durable; then
bench w1-durable "W1 first full backup, on the disk when done" "rm -rf $out; mkdir -p $out; $drop" \
  -n "engine + flush" "$driver run $w1 $out 0 0 flush" -n "cp -a; sync" "cp -a $w1 $out/ && sync" \
  -n "engine without flush" "$driver run $w1 $out 0 0"
fi

runs=3
if want w3; then
before "$w3 $out 0 0"
bench w3-first "W3 first full backup (one 1 GiB file)" "rm -rf $out; mkdir -p $out; $drop" \
  -n engine "$driver run $w3 $out 0 0" "${before[@]}" \
  -n "cp -a" "cp -a $w3 $out/" -n "rsync -a" "rsync -a $w3 $out/"
bench w3-durable "W3 first full backup, on the disk when done" "rm -rf $out; mkdir -p $out; $drop" \
  -n "engine + flush" "$driver run $w3 $out 0 0 flush" -n "cp -a; sync" "cp -a $w3 $out/ && sync"
fi

if want sparse; then
sparse=$scratch/src/sparse
# The engine's process start (Qt read back from disk after the cache is dropped) is a large part of so
# short a run: "engine on an empty folder" shows it, and the line inside one run below the copy alone.
empty=$scratch/src/empty; mkdir -p "$empty"
bench sparse-first "Sparse: one 1 GiB file holding 4 MiB of data in four regions" "rm -rf $out; mkdir -p $out; $drop" \
  -n engine "$driver run $sparse $out 0 0" -n "cp -a" "cp -a $sparse $out/" -n "rsync -aS" "rsync -aS $sparse $out/" \
  -n "engine on an empty folder" "$driver run $empty $out 0 0"
rm -rf "$out"; mkdir -p "$out/engine" "$out/cp"
"$driver" run "$sparse" "$out/engine" 0 0 2>/dev/null; cp -a "$sparse" "$out/cp/"
eval "$drop"; echo -n "  inside one run, cold cache: "; "$driver" run "$sparse" "$out/inside" 0 0 2>&1 | cut -d, -f1
blocks() { stat -c %b "$1/image.raw"; }
echo "  512-byte blocks used: source $(blocks "$sparse"), engine $(blocks "$out/engine/sparse"), cp -a $(blocks "$out/cp/sparse")"
rm -rf "$out"
fi

if want inside; then
echo "Engine inside one run (no process start): W1 first full backup and re-run, cold cache;"
echo "then W2 re-run with nothing changed, warm cache: the run's own cost beside the walk."
mkdir -p "$out"; eval "$drop"; "$driver" run "$w1" "$out" 0 0; eval "$drop"; "$driver" run "$w1" "$out" 1 0
rm -rf "$out"; mkdir -p "$out"; cp -a "$w2" "$out/"; "$driver" run "$w2" "$out" 1 0; "$driver" run "$w2" "$out" 1 0
rm -rf "$out"
fi

# Versions: ten timestamped plain copies of W1 with 1% of the files changed before each (another 1%
# every time); the disk the ten use together against one full copy, and a timestamped run that links
# unchanged files against one that copies them all (a full copy, as without linking).
if want versions; then
  vsrc=$scratch/versions-src/w1 versions=$scratch/versions
  rm -rf "$scratch/versions-src" "$versions"; mkdir -p "$scratch/versions-src" "$versions"; cp -a "$w1" "$vsrc"
  echo "Versions: ten timestamped plain copies of W1, 1% of the files changed before each"
  for n in 1 2 3 4 5 6 7 8 9 10; do
    [[ $n == 1 ]] || "$driver" touch "$vsrc" 1 "$n"
    eval "$drop"
    echo "  run $n: $("$driver" stamped "$vsrc" "$versions" 1 "$n")"
  done
  first="$versions/w1 - QV - 2024-03-01 09-00-00"
  one=$(du -sk "$first" | cut -f1); ten=$(du -sk "$versions" | cut -f1)
  awk -v one="$one" -v ten="$ten" 'BEGIN { printf "  disk used: one full copy %d KiB, the ten copies together %d KiB: %.2f x one copy\n", one, ten, ten / one }'
  # The same without the folders, which every copy has of its own (a folder cannot be linked).
  files_kib() { find "$@" -type f -printf '%i %b\n' | sort -u | awk '{ blocks += $2 } END { printf "%d", blocks / 2 }'; }
  onefiles=$(files_kib "$first"); tenfiles=$(files_kib "$versions")
  awk -v one="$onefiles" -v ten="$tenfiles" 'BEGIN { printf "  files alone: one copy %d KiB, the ten together %d KiB: %.2f x\n", one, ten, ten / one }'
  tenth="$versions/w1 - QV - 2024-03-01 18-00-00" eleventh="$versions/w1 - QV - 2024-03-01 19-00-00"
  bench versions-time "A timestamped run of W1 (the base: unchanged files linked to the previous copy)" \
    "rm -rf '$eleventh'; $drop" \
    -n "engine linking unchanged" "$driver stamped $vsrc $versions 1 11" \
    -n "engine copying every file" "$driver stamped $vsrc $versions 0 11" \
    -n "rsync -a --link-dest" "rsync -a --link-dest='$tenth' $vsrc/ '$eleventh/'"
  rm -rf "$scratch/versions-src" "$versions"
fi

if [[ ${BENCH_SCALE:-0} == 1 ]]; then
  echo "Memory: first full backup of 200,000 files in 10,000 folders"
  "$driver" make W1x10 "$scratch/src/w1x10"
  mkdir -p "$out"; "$driver" run "$scratch/src/w1x10" "$out" 0 0; rm -rf "$out" "$scratch/src/w1x10"
fi

# The whole program: `tesselbackup Bench QUITPROGRAM`, unattended and offscreen, on a prepared data folder
# whose group "Bench" holds one item; its figures include the second the program waits before an
# unattended run, and the flush at the run's end.
if ! want program; then
  :
elif [[ -x $program ]]; then
  settings() { # settings <config folder> <source> <dest> <copytype> <propagate>
    local data="$1/QuorlanSoftware/TesselBackup"
    mkdir -p "$data"
    {
      printf '[Information]\r\nProgram=Quorlan'"'"'s Tessel Backup\r\nVersion=1.85\r\n'
      printf '[Interface]\r\nCheckedGroups=01\r\nPriority=1\r\nShowAdvancedOptions=0\r\nVerboseLogging=0\r\n'
      printf '[Group0]\r\n'
      printf 'Item0=Title: Bench; ExecuteFile: 0; Source: ; Dest: ; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: 0; PropagateDeletions: 0;\r\n'
      printf 'Item1=Title: Tree; ExecuteFile: 0; Source: %s; Dest: %s; Enabled: 1; Recurse: 1; KeepPreviousVersions: 0; CopyType: %s; PropagateDeletions: %s;\r\n' "$2" "$3" "$4" "$5"
    } > "$data/backupdata.ini"
  }
  export QT_QPA_PLATFORM=offscreen
  [[ -n ${XDG_RUNTIME_DIR:-} ]] || { export XDG_RUNTIME_DIR=$scratch/runtime; mkdir -m 0700 -p "$XDG_RUNTIME_DIR"; }
  whole="env -u DISPLAY -u WAYLAND_DISPLAY $program Bench QUITPROGRAM"
  echo "Whole program (figures include the one-second wait before an unattended run):"
  settings "$scratch/cfg-first" "$w1" "$out" 0 0
  bench prog-w1-first "  W1 first full backup" "rm -rf $out; mkdir -p $out; $drop" \
    -n tesselbackup "XDG_CONFIG_HOME=$scratch/cfg-first $whole" -n "cp -a" "cp -a $w1 $out/"
  settings "$scratch/cfg-same" "$w1" "$out" 1 0
  bench prog-w1-same "  W1 re-run, nothing changed" "$drop" \
    -n tesselbackup "XDG_CONFIG_HOME=$scratch/cfg-same $whole" -n "cp -au" "cp -au $w1 $out/"
  rm -rf "$out"
  settings "$scratch/cfg-w3" "$w3" "$out" 0 0
  bench prog-w3-first "  W3 first full backup" "rm -rf $out; mkdir -p $out; $drop" \
    -n tesselbackup "XDG_CONFIG_HOME=$scratch/cfg-w3 $whole" -n "cp -a" "cp -a $w3 $out/"
  rm -rf "$out"
else
  echo "Whole program: $program is not built; only the engine's figures above."
fi
