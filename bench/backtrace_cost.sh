#!/usr/bin/env bash
# What naming the frames of a failure's backtrace costs a whole run: a program of checks with
# failing checks, run with its backtrace setting off and in the short and full styles, in paired
# samples (off, short, full, off, short, full, ...), each the median wall time of RUNS starts
# under hyperfine. The cost of a style is its time less the time with backtraces off, within a
# sample; the median over the samples is shown with the machine's load beside it.
#
# Usage: bench/backtrace_cost.sh PROGRAM [ARGS...]
# Environment: SAMPLES (default 7), RUNS (default 10), VARIABLE (the program's backtrace
#              setting, default CHECKRUN_BACKTRACE).
set -euo pipefail
program="${1:?usage: backtrace_cost.sh PROGRAM [ARGS...]}"
shift
samples="${SAMPLES:-7}"
runs="${RUNS:-10}"
variable="${VARIABLE:-CHECKRUN_BACKTRACE}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=""
for a in "$@"; do args+=" $(printf '%q' "$a")"; done

median_ms() {  # the median of hyperfine's starts, in milliseconds
  python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"]*1000))' "$1"
}

for ((s = 0; s < samples; s++)); do
  line="$(cut -d' ' -f1 /proc/loadavg)"
  for style in 0 1 full; do
    hyperfine -N -i -r "$runs" -w 1 --export-json "$work/$style.json" \
      "env $variable=$style $(printf '%q' "$program")$args" >/dev/null 2>&1
    line+=" $(median_ms "$work/$style.json")"
  done
  echo "$line"
done | python3 -c '
import statistics, sys
rows = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
load = statistics.median(r[0] for r in rows)
off = statistics.median(r[1] for r in rows)
short = statistics.median(r[2] - r[1] for r in rows)
full = statistics.median(r[3] - r[1] for r in rows)
print(f"samples {len(rows)}, load {load:.2f}: run without backtraces {off:.1f} ms; "
      f"cost of the short style {short:+.1f} ms, of the full style {full:+.1f} ms")
'
