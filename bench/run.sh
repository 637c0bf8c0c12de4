#!/usr/bin/env bash
# Builds the benchmark programs in Release and prints two tables:
#   1. the whole process: scenery-bake against the sixteen checks as a GoogleTest binary and
#      against a program that only prints as many lines;
#   2. the runner at scale: N trivial checks on two workers in every report format, against a
#      program that only creates and joins N threads with 2 MiB stacks, two at a time.
# Programs are measured in rounds, A B C A B C ..., each round a short hyperfine batch per
# program (wall, user and system time) and one /usr/bin/time -v run (peak RSS). Ratios are taken
# within a round and the median over the rounds is shown, so that load from elsewhere on the
# machine falls on both sides of a ratio.
#
# Usage: bench/run.sh [build-dir]          (default build/bench)
# Environment: ROUNDS (table 1, default 30), SCALE_ROUNDS (table 2, default 5),
#              SCALE_COUNTS (default "1000 10000").
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build/bench}"
rounds="${ROUNDS:-30}"
scale_rounds="${SCALE_ROUNDS:-5}"
scale_counts="${SCALE_COUNTS:-1000 10000}"

bash scripts/deps.sh --bench

echo "== build $build (Release)" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSCENERY_BUILD_BENCH=ON -DSCENERY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target scenery-bake gtest_selfcheck print_floor thread_floor synthetic_runner >/dev/null

bake="$root/$build/src/bin/scenery-bake/scenery-bake"
gtest="$root/$build/bench/gtest_selfcheck"
print_floor="$root/$build/bench/print_floor"
thread_floor="$root/$build/bench/thread_floor"
synthetic="$root/$build/bench/synthetic_runner"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The terminal variable decides whether a terminal description is read at start; fix it so
# that runs on different machines compare.
export TERM=xterm
unset SCENERY_CHECK_THREADS SCENERY_CHECK_NOCAPTURE SCENERY_CHECK_SHUFFLE \
  SCENERY_CHECK_SHUFFLE_SEED SCENERY_CHECK_MIN_STACK

# measure <tag> <warmup> <runs> <command>...: one round. Appends "wall_s cpu_s rss_kib" to
# $work/<tag>: the median wall time and the mean user+system time of a hyperfine batch, and the
# peak RSS of one more run under /usr/bin/time -v.
measure() {
  local tag="$1" warmup="$2" runs="$3"
  shift 3
  hyperfine -N --style none --warmup "$warmup" --runs "$runs" --export-csv "$work/h.csv" \
    -- "$*" >/dev/null 2>&1
  local wall cpu rss
  read -r wall cpu < <(awk -F, 'NR == 2 { print $4, $5 + $6 }' "$work/h.csv")
  rss=$(/usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')
  echo "$wall $cpu $rss" >>"$work/$tag"
}

# median <file> <column>: the median of one column.
median() {
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# paired_ratio <file-a> <file-b> <column>: the median over rounds of a/b in that column.
paired_ratio() {
  paste -d' ' "$1" "$2" | awk -v c="$3" '{ n = NF / 2; print $c / $(c + n) }' >"$work/ratio"
  median "$work/ratio" 1
}

lines=$("$bake" | wc -l)
echo "== whole process: $rounds rounds (TERM=$TERM, $(nproc) processors)" >&2
for ((i = 0; i < rounds; ++i)); do
  measure bake 2 5 "$bake"
  measure gtest 2 5 "$gtest"
  measure floor 2 5 "$print_floor" "$lines"
done

echo
echo "Table 1. Whole process, sixteen checks, default options, output to /dev/null."
echo "Medians of $rounds paired rounds (each: hyperfine median of 5 runs; one /usr/bin/time -v run)."
echo
printf '| %-36s | %9s | %8s | %12s | %13s | %12s |\n' program "wall ms" "CPU ms" "peak RSS KiB" \
  "wall / gtest" "wall / floor"
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..38})" -----------  ---------- \
  -------------- --------------- --------------
for tag in bake gtest floor; do
  case $tag in
    bake) name="scenery-bake" ;;
    gtest) name="GoogleTest binary (gtest_selfcheck)" ;;
    floor) name="floor: prints $lines lines" ;;
  esac
  printf '| %-36s | %9.2f | %8.2f | %12.0f | %12.2fx | %11.2fx |\n' "$name" \
    "$(awk -v v="$(median "$work/$tag" 1)" 'BEGIN { print v * 1000 }')" \
    "$(awk -v v="$(median "$work/$tag" 2)" 'BEGIN { print v * 1000 }')" \
    "$(median "$work/$tag" 3)" "$(paired_ratio "$work/$tag" "$work/gtest" 1)" \
    "$(paired_ratio "$work/$tag" "$work/floor" 1)"
done
echo
echo "Target: scenery-bake wall / gtest at most 0.80x."

echo "== runner at scale: $scale_rounds rounds per count" >&2
echo
echo "Table 2. N trivial checks, --test-threads 2, output to /dev/null, against the floor: N"
echo "threads created and joined with 2 MiB stacks, at most two in flight."
echo "Medians of $scale_rounds paired rounds (each: hyperfine median of 3 runs; one /usr/bin/time -v run)."
echo
printf '| %6s | %-24s | %8s | %14s | %12s | %14s | %12s |\n' N program "wall ms" \
  "us per check" "vs floor" "peak RSS KiB" "CPU ms"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' -------- -------------------------- ---------- ---------------- \
  -------------- ---------------- --------------
formats="pretty terse json junit"
for n in $scale_counts; do
  for ((i = 0; i < scale_rounds; ++i)); do
    measure "floor-$n" 1 3 "$thread_floor" "$n"
    for format in $formats; do
      SCENERY_CHECK_UNSTABLE=1 measure "$format-$n" 1 3 \
        "$synthetic" "$n" --test-threads 2 -Z unstable-options --format "$format"
    done
  done
  for tag in floor $formats; do
    file="$work/$tag-$n"
    wall=$(median "$file" 1)
    printf '| %6d | %-24s | %8.1f | %14.2f | %11.3fx | %14.0f | %12.1f |\n' "$n" \
      "$([ "$tag" = floor ] && echo "floor: threads" || echo "runner --format $tag")" \
      "$(awk -v v="$wall" 'BEGIN { print v * 1000 }')" \
      "$(awk -v v="$wall" -v n="$n" 'BEGIN { print v * 1e6 / n }')" \
      "$(paired_ratio "$file" "$work/floor-$n" 1)" "$(median "$file" 3)" \
      "$(awk -v v="$(median "$file" 2)" 'BEGIN { print v * 1000 }')"
  done
done

# Growth of peak RSS per check between the two counts, against the floor's per thread.
set -- $scale_counts
if [ $# -ge 2 ]; then
  low=$1 high=${!#}
  read -r kept_tally kept_junit < <("$synthetic" retained)
  echo
  echo "Peak RSS growth per check from N=$low to N=$high, in bytes; retained: what the results"
  echo "kept until the end of the run need (the tally's entry; with junit also the writer's record)."
  echo
  printf '| %-24s | %8s | %8s | %8s |\n' program growth retained beyond
  printf '|%s|%s|%s|%s|\n' -------------------------- ---------- ---------- ----------
  for tag in floor $formats; do
    case $tag in
      floor) kept=0 name="floor: threads" ;;
      junit) kept=$((kept_tally + kept_junit)) name="runner --format $tag" ;;
      *) kept=$kept_tally name="runner --format $tag" ;;
    esac
    awk -v a="$(median "$work/$tag-$low" 3)" -v b="$(median "$work/$tag-$high" 3)" \
      -v lo="$low" -v hi="$high" -v name="$name" -v kept="$kept" 'BEGIN {
        growth = (b - a) * 1024 / (hi - lo)
        printf "| %-24s | %8.0f | %8d | %8.0f |\n", name, growth, kept, growth - kept }'
  done
fi
echo
echo "Targets: us per check at most 1.15x the floor's; RSS growth per check at most 2 KiB beyond"
echo "what the retained results need."
