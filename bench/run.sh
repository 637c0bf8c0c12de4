#!/usr/bin/env bash
# Builds the benchmark programs in Release and prints three tables:
#   0. instructions and page faults of one run of each program of table 1, which do not move with
#      the machine's load (callgrind, and /usr/bin/time -v), with an empty environment but PATH;
#   1. the whole process, quiet and then under load (two busy loops): scenery-bake against the
#      sixteen checks as a GoogleTest binary and against the static floor (sixteen named threads,
#      two at a time, one message each to the main thread), and a program that only prints;
#   2. the runner at scale: N trivial checks on two workers in every report format, against a
#      program that only creates and joins N threads with 2 MiB stacks, two at a time;
#   3. the peak memory of a run whose failing check printed N MiB, in every report format
#      (bench/output_memory.sh, OUTPUT_MIB sizes).
# Table 1 is taken in samples, A B C D A B C D ...: in each sample every program is started RUNS
# times in a row under hyperfine (the median wall time and the mean user and system time of those
# starts) and once under /usr/bin/time -v (peak RSS). Ratios are taken within a sample and the
# median over the samples is shown, so that load from elsewhere on the machine falls on both
# sides of a ratio as far as it can. Table 2 is taken in rounds of one run of each program.
#
# Usage: bench/run.sh [build-dir]          (default build/bench)
# Environment: SAMPLES (table 1, default 7), RUNS (starts per sample, default 100),
#              SCALE_ROUNDS (table 2, default 11), SCALE_COUNTS (default "1000 10000"),
#              OUTPUT_MIB (table 3, default "256 1024").
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build/bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
samples="${SAMPLES:-7}"
runs="${RUNS:-100}"
scale_rounds="${SCALE_ROUNDS:-11}"
scale_counts="${SCALE_COUNTS:-1000 10000}"

bash scripts/deps.sh --bench

echo "== build $build (Release)" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DSCENERY_BUILD_BENCH=ON -DSCENERY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" \
  --target scenery-bake gtest_selfcheck print_floor thread_floor static_floor synthetic_runner \
  output_memory >/dev/null

bake="$build/src/bin/scenery-bake/scenery-bake"
gtest="$build/bench/gtest_selfcheck"
print_floor="$build/bench/print_floor"
thread_floor="$build/bench/thread_floor"
static_floor="$build/bench/static_floor"
synthetic="$build/bench/synthetic_runner"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The terminal variable decides whether a terminal description is read at start; fix it so
# that runs on different machines compare.
export TERM=xterm
# scenery-bake reads SCENERY_ settings, the synthetic program of checks CHECKRUN_ ones.
unset SCENERY_CHECK_THREADS SCENERY_CHECK_NOCAPTURE SCENERY_CHECK_SHUFFLE \
  SCENERY_CHECK_SHUFFLE_SEED SCENERY_CHECK_MIN_STACK CHECKRUN_CHECK_THREADS \
  CHECKRUN_CHECK_NOCAPTURE CHECKRUN_CHECK_SHUFFLE CHECKRUN_CHECK_SHUFFLE_SEED \
  CHECKRUN_CHECK_MIN_STACK

# measure <tag> <command>...: one run of the command. Appends "wall_s cpu_s rss_kib" to
# $work/<tag>: wall and user+system time from hyperfine, peak RSS from a second run under
# /usr/bin/time -v. Output goes to /dev/null in both.
measure() {
  local tag="$1"
  shift
  hyperfine -N --style none --runs 1 --export-csv "$work/h.csv" -- "$*" >/dev/null 2>&1
  local wall cpu rss
  read -r wall cpu < <(awk -F, 'NR == 2 { print $4, $5 + $6 }' "$work/h.csv")
  rss=$(/usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
  echo "$wall $cpu $rss" >>"$work/$tag"
}

# sample <tag> <command>...: one sample of table 1. Appends "wall_s cpu_s rss_kib fastest_s" to
# $work/<tag>: the median wall time and the mean user+system time of RUNS starts under hyperfine,
# peak RSS from one more run under /usr/bin/time -v, and the fastest of the starts.
sample() {
  local tag="$1"
  shift
  hyperfine -N --style none --runs "$runs" --warmup 3 --export-json "$work/h.json" -- "$*" \
    >/dev/null 2>&1
  local wall cpu fastest rss
  read -r wall cpu fastest < <(jq -r '.results[0] | "\(.median) \(.user + .system) \(.min)"' \
    "$work/h.json")
  rss=$(/usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }')
  echo "$wall $cpu $rss $fastest" >>"$work/$tag"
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

ms() { awk -v v="$1" 'BEGIN { printf "%.2f", v * 1000 }'; }

# program_name <tag>: the name a program of table 0 and table 1 goes by in the tables.
program_name() {
  case $1 in
    bake) echo "scenery-bake" ;;
    gtest) echo "GoogleTest binary (gtest_selfcheck)" ;;
    floor) echo "static floor: 16 threads, 1 message" ;;
    print) echo "prints $lines lines" ;;
  esac
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
lines=$("$bake" | wc -l)

# Two busy loops, one per processor of a 2-processor machine, for the runs under load.
busy=()
stop_busy() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
  busy=()
}
trap 'stop_busy; rm -rf "$work"' EXIT

# whole_process <condition>: table 1 for one condition (quiet, or under load).
whole_process() {
  local condition="$1" tag name fastest
  rm -f "$work"/w-*
  local load_start
  load_start=$(cut -d' ' -f1-3 /proc/loadavg)
  echo "== whole process, $condition: $samples samples of $runs starts" >&2
  for ((i = 0; i < samples; ++i)); do
    sample w-bake "$bake"
    sample w-gtest "$gtest"
    sample w-floor "$static_floor" 16
    sample w-print "$print_floor" "$lines"
  done
  echo
  echo "Table 1 ($condition). Whole process, sixteen checks, default options (TERM=$TERM), output"
  echo "to /dev/null. $samples samples of $runs starts each; medians over the samples, and medians"
  echo "of the ratios within a sample. Load average $load_start at the start,"
  echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end."
  echo
  printf '| %-36s | %8s | %8s | %8s | %12s | %12s | %12s |\n' program "wall ms" "fastest" \
    "CPU ms" "peak RSS KiB" "wall / gtest" "wall / floor"
  printf '|%s|%s|%s|%s|%s|%s|%s|\n' -------------------------------------- ---------- ---------- \
    ---------- -------------- -------------- --------------
  for tag in bake gtest floor print; do
    name=$(program_name "$tag")
    fastest=$(awk 'NR == 1 || $4 < m { m = $4 } END { print m }' "$work/w-$tag")
    printf '| %-36s | %8s | %8s | %8s | %12.0f | %11.2fx | %11.2fx |\n' "$name" \
      "$(ms "$(median "$work/w-$tag" 1)")" "$(ms "$fastest")" \
      "$(ms "$(median "$work/w-$tag" 2)")" "$(median "$work/w-$tag" 3)" \
      "$(paired_ratio "$work/w-$tag" "$work/w-gtest" 1)" \
      "$(paired_ratio "$work/w-$tag" "$work/w-floor" 1)"
  done
}

# start_busy: two busy loops, given a few seconds to settle: processes started at the same
# moment as the loops would find them fresh, and a machine under load has had its load for a
# while.
start_busy() {
  for _ in 1 2; do
    (while :; do :; done) &
    busy+=($!)
  done
  sleep 5
}

# instructions <command>...: the instructions one run executes, all threads (callgrind).
instructions() {
  env -i PATH="$PATH" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 \
    >/dev/null | awk '/Collected :/ { print $NF }'
}

# page_faults <command>...: the page faults of one run (minor and major).
page_faults() {
  env -i PATH="$PATH" /usr/bin/time -v "$@" 2>&1 >/dev/null |
    awk -F': ' '/page faults/ { n += $2 } END { print n }'
}

echo "== instructions and page faults" >&2
declare -A ir pf
for tag in bake gtest floor print; do
  case $tag in
    bake) cmd=("$bake") ;;
    gtest) cmd=("$gtest") ;;
    floor) cmd=("$static_floor" 16) ;;
    print) cmd=("$print_floor" "$lines") ;;
  esac
  ir[$tag]=$(instructions "${cmd[@]}")
  pf[$tag]=$(page_faults "${cmd[@]}")
done
echo
echo "Table 0. One run of each program, output to /dev/null, environment empty but PATH:"
echo "instructions of all threads (callgrind) and page faults (/usr/bin/time -v)."
echo
printf '| %-36s | %12s | %12s | %11s | %14s |\n' program instructions "ir / floor" "page faults" \
  "faults - floor"
printf '|%s|%s|%s|%s|%s|\n' -------------------------------------- -------------- -------------- \
  ------------- ----------------
for tag in bake gtest floor print; do
  printf '| %-36s | %12s | %11.2fx | %11s | %14s |\n' "$(program_name "$tag")" "${ir[$tag]}" \
    "$(awk -v a="${ir[$tag]}" -v b="${ir[floor]}" 'BEGIN { print a / b }')" "${pf[$tag]}" \
    "$((pf[$tag] - pf[floor]))"
done

# Under load the result depends on the scheduler's state: taken first, before anything else has
# run, the runs of the thread-per-check programs wait for a clock tick nearly at every thread
# start; taken after the quiet table, they rarely do. Both are shown.
start_busy
whole_process "under load: two busy loops, taken first"
stop_busy
whole_process quiet
start_busy
whole_process "under load: two busy loops, taken after the quiet table"
stop_busy
echo
echo "Targets: scenery-bake wall / gtest at most 0.80x and wall / floor at most 1.10x quiet; under"
echo "load, wall / gtest at most 1.00x. The static floor starts and joins sixteen named threads,"
echo "at most two at a time, each sending one message to the main thread, linked statically."

echo "== runner at scale: $scale_rounds rounds per count" >&2
formats="pretty terse json junit"
for n in $scale_counts; do
  for ((i = 0; i < scale_rounds; ++i)); do
    measure "floor-$n" "$thread_floor" "$n"
    for format in $formats; do
      CHECKRUN_CHECK_UNSTABLE=1 measure "$format-$n" \
        "$synthetic" "$n" --test-threads 2 -Z unstable-options --format "$format"
    done
  done
done

echo
echo "Table 2. N trivial checks, --test-threads 2, output to /dev/null, against the floor: N"
echo "threads created and joined with 2 MiB stacks, at most two in flight."
echo "$scale_rounds rounds of one run each; medians, and medians of the ratios within a round."
echo
printf '| %6s | %-24s | %9s | %8s | %10s | %8s | %10s | %12s |\n' N program "wall ms" \
  "us/check" "wall/floor" "CPU ms" "CPU/floor" "peak RSS KiB"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|\n' -------- -------------------------- ----------- ---------- \
  ------------ ---------- ------------ --------------
for n in $scale_counts; do
  for tag in floor $formats; do
    file="$work/$tag-$n"
    wall=$(median "$file" 1)
    printf '| %6d | %-24s | %9.1f | %8.2f | %9.3fx | %8.1f | %9.3fx | %12.0f |\n' "$n" \
      "$([ "$tag" = floor ] && echo "floor: threads" || echo "runner --format $tag")" \
      "$(ms "$wall")" "$(awk -v v="$wall" -v n="$n" 'BEGIN { print v * 1e6 / n }')" \
      "$(paired_ratio "$file" "$work/floor-$n" 1)" "$(ms "$(median "$file" 2)")" \
      "$(paired_ratio "$file" "$work/floor-$n" 2)" "$(median "$file" 3)"
  done
done

# Growth of peak RSS per check between the two counts, against what the results kept need.
set -- $scale_counts
if [ $# -ge 2 ]; then
  low=$1 high=${!#}
  read -r kept_tally kept_junit < <("$synthetic" retained)
  echo
  echo "Peak RSS growth per check from N=$low to N=$high, in bytes; retained: what the results"
  echo "kept until the end of the run need (the tally's entry; with junit also the writer's"
  echo "record)."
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
echo "Targets: us per check at most 1.10x the floor's; RSS growth per check at most 2 KiB."
echo
echo "Machine: $(nproc) processors; load average $load_before before,"
echo "$(cut -d' ' -f1-3 /proc/loadavg) after."

echo "== peak memory of a large output" >&2
echo
echo "Table 3."
NO_BUILD=1 bash bench/output_memory.sh "$build"
