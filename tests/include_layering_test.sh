#!/usr/bin/env bash
# Every #include "module/..." in src/ follows the modules table of docs/architecture.md: a module
# includes itself and the modules its "links" column names, directly or through them ("everything":
# any module). Fails naming each file and line that crosses the table, and each folder it lacks.
set -euo pipefail
cd "$1/src"
awk -F'|' '
  function module(path,   m, best) {
    for (m in links) if (index(path, m "/") == 1 && length(m) > length(best)) best = m
    return best
  }
  FNR == NR { if ($2 ~ /^ `[a-z\/]+` $/) { m = $2; gsub(/[ `]/, "", m); links[m] = $(NF - 1) } next }
  !ready {  # each module may include what it names, and what those may include
    for (m in links) { may[m, m]; n = split(links[m], word, /[^a-z\/]+/)
      for (i = 1; i <= n; i++) if (word[i] in links) may[m, word[i]]; else if (word[i] == "everything") all[m] }
    do { grew = 0
      for (a in links) for (b in links) for (c in links)
        if ((a, b) in may && (b, c) in may && !((a, c) in may)) { may[a, c]; grew = 1 }
    } while (grew)
    ready = 1
  }
  FNR == 1 { own = module(FILENAME); if (own == "") { print FILENAME ": its folder is not in the table"; bad = 1 } }
  own != "" && !(own in all) && /^#include "[a-z]+\// {
    path = $0; sub(/^#include "/, "", path); sub(/".*/, "", path); used = module(path)
    if (used != "" && !((own, used) in may)) { print FILENAME ":" FNR ": " own " may not include " used " (" path ")"; bad = 1 }
  }
  END { exit bad }
' "$1/docs/architecture.md" $(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
