#!/usr/bin/env bash
# Runs the built programs of checks over a fixed set of arguments and environments and writes
# every run's standard output, standard error, exit status and log file into one file, with
# what changes from run to run masked (durations, thread ids, addresses). Two builds that behave
# the same give the same file, so a restructuring step is checked with
#
#   bash scripts/capture_outputs.sh build/normal before.txt    # before the step
#   bash scripts/capture_outputs.sh build/normal after.txt     # after it
#   diff before.txt after.txt
#
# Runs with several workers print results in the order checks finish, so they use one worker;
# the few that need two compare their lines sorted.
set -uo pipefail
build="${1:?usage: capture_outputs.sh BUILD_DIR OUT_FILE}"
out="${2:?usage: capture_outputs.sh BUILD_DIR OUT_FILE}"
build="$(cd "$build" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
bake="$build/src/bin/scenery-bake/scenery-bake"
programs="$build/tests/programs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ulimit -c 0  # the crashing probes end by their signal; no core files
gate="SCENERY_CHECK_UNSTABLE=1"

# Terminal descriptions of the fixtures, for the coloured runs.
for f in "$root"/tests/terminal/fixtures/*.ti; do tic -x -o "$work/terminfo" "$f" >/dev/null 2>&1; done

mask() {
  sed -E \
    -e 's/finished in [0-9]+\.[0-9]+s/finished in X.XXs/g' \
    -e 's/<[0-9]+\.[0-9]+s>/<X.XXXs>/g' \
    -e 's/"exec_time": [0-9.e+-]+/"exec_time": X/g' \
    -e 's/time="[0-9.]+"/time="X"/g' \
    -e 's/timestamp="[^"]*"/timestamp="X"/g' \
    -e 's/ \([0-9]+\) failed at/ (TID) failed at/g' \
    -e 's/0x[0-9a-f]{6,}/0xADDR/g' \
    -e 's/after [0-9]+\.[0-9] s/after X.X s/g'
}

# case LABEL SORT ENV... -- PROGRAM ARGS...
case_() {
  local label="$1" sort="$2"; shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  rm -f "$work/log"
  # In a subshell of its own, so that the shell's note of a crash does not land on the terminal.
  local status
  status="$( (env -i PATH=/usr/bin:/bin "${env[@]}" "$@" >"$work/stdout" 2>"$work/stderr" \
    </dev/null; echo $?) 2>/dev/null)"
  {
    echo "=== $label"
    echo "--- env: ${env[*]//$work/WORK}"
    echo "--- args: ${*:2}" | sed "s|$work|WORK|g"
    echo "--- status: $status"
    echo "--- stdout"
    if [ "$sort" = sort ]; then mask <"$work/stdout" | LC_ALL=C sort; else mask <"$work/stdout"; fi
    echo "--- stderr"
    if [ "$sort" = sort ]; then mask <"$work/stderr" | LC_ALL=C sort; else mask <"$work/stderr"; fi
    if [ -f "$work/log" ]; then echo "--- log"; mask <"$work/log"; fi
  } >>"$out"
}

: >"$out"
one="--test-threads=1"
log="--logfile=$work/log"

# scenery-bake: every format and listing, filters, ignored modes, colours, options and errors.
for fmt in pretty terse json junit; do
  case_ "bake $fmt" plain "$gate" -- "$bake" -Zunstable-options --format "$fmt" $one
  case_ "bake $fmt list" plain "$gate" -- "$bake" -Zunstable-options --format "$fmt" --list
  case_ "bake $fmt time" plain "$gate" -- "$bake" -Zunstable-options --format "$fmt" $one \
    --report-time --show-output parse
  case_ "bake $fmt ignored" plain "$gate" -- "$bake" -Zunstable-options --format "$fmt" $one \
    --ignored
  case_ "bake $fmt bench" plain "$gate" -- "$bake" -Zunstable-options --format "$fmt" $one --bench
done
for args in "-q" "--list" "--list -q" "--help" "-h" "parse_hex" "--exact tests::parse_hex_u32_rejects_decimal" \
  "--skip parse --skip format" "--include-ignored" "--ignored" "--no-capture" "--show-output" \
  "--nocapture --show-output" "zzzz" "--test --bench" "--bench"; do
  # shellcheck disable=SC2086
  case_ "bake $args" plain -- "$bake" $one $args
done
case_ "bake two workers" sort -- "$bake" --test-threads=2
case_ "bake default workers" sort -- "$bake"
case_ "bake env threads" sort SCENERY_CHECK_THREADS=3 -- "$bake"
case_ "bake shuffle" plain "$gate" -- "$bake" -Zunstable-options --shuffle-seed 7 $one
case_ "bake shuffle json" plain "$gate" -- "$bake" -Zunstable-options --shuffle-seed=18446744073709551615 --format json $one
case_ "bake shuffle env" plain "$gate" SCENERY_CHECK_SHUFFLE_SEED=3 -- "$bake" -Zunstable-options $one
case_ "bake fail-fast" plain "$gate" -- "$bake" -Zunstable-options --fail-fast $one
case_ "bake ensure-time" plain "$gate" -- "$bake" -Zunstable-options --ensure-time $one
case_ "bake logfile" plain -- "$bake" $one "$log"
case_ "bake logfile list" plain -- "$bake" --list "$log"
case_ "bake logfile json" plain "$gate" -- "$bake" -Zunstable-options --format json $one "$log"
case_ "bake logfile bad" plain -- "$bake" $one --logfile=/nonexistent/dir/log
for env in "SCENERY_CHECK_THREADS=0" "SCENERY_CHECK_THREADS=many" "SCENERY_CHECK_NOCAPTURE=1" \
  "SCENERY_CHECK_SHUFFLE=1" "SCENERY_CHECK_SHUFFLE_SEED=x" "SCENERY_CHECK_MIN_STACK=lots" \
  "SCENERY_BACKTRACE=1" "SCENERY_BACKTRACE=full" "SCENERY_ERROR_BACKTRACE=1" \
  "SCENERY_CHECK_TIME_UNIT=1,2" "SCENERY_CHECK_TIME_UNIT=x" "SCENERY_CHECK_TIME_INTEGRATION=5,6" \
  "SCENERY_CHECK_TIME_DOC=9"; do
  case_ "bake env $env" plain "$env" -- "$bake" $one
done
# The thread variable counts only without --test-threads.
for env in "SCENERY_CHECK_THREADS=0" "SCENERY_CHECK_THREADS=many" "SCENERY_CHECK_THREADS=1"; do
  case_ "bake env threads $env" plain "$env" -- "$bake" --logfile="$work/log"
done
for args in "--bogus" "-qx" "--exact=1" "--color" "--color=blue" "--format=xml" "--format json" \
  "--test-threads=0" "--test-threads=" "--test-threads -1" "--include-ignored --ignored" \
  "-Z unstable-options" "--shuffle" "--report-time" "--shuffle-seed abc" "-q --quiet" \
  "--logfile" "-Zother"; do
  # shellcheck disable=SC2086
  case_ "bake error $args" plain -- "$bake" $args
done
case_ "bake gated error" plain "$gate" -- "$bake" -Zunstable-options --shuffle-seed abc
case_ "bake gated -Zother" plain "$gate" -- "$bake" -Zother
for term in fixture-eight fixture-nosetab fixture-onlysgr fixture-direct; do
  for fmt in pretty terse; do
    case_ "bake colour $term $fmt" plain "$gate" TERM="$term" TERMINFO="$work/terminfo" -- \
      "$bake" -Zunstable-options --format "$fmt" --color always $one --report-time
  done
done
case_ "bake colour list" plain TERM=fixture-eight TERMINFO="$work/terminfo" -- "$bake" --color always --list
case_ "bake colour mintty" plain TERM=nosuch MSYSCON=mintty.exe -- "$bake" --color always $one
case_ "bake colour never" plain TERM=fixture-eight TERMINFO="$work/terminfo" -- "$bake" --color never $one

# The probes: passing, failing, printing, thread-starting, aborting and crashing checks.
probe="$programs/e2e_probe"
for fmt in pretty terse json junit; do
  case_ "probe $fmt" plain "$gate" -- "$probe" -Zunstable-options --format "$fmt" $one \
    passes fails prints starts_thread after_success stack_size
  case_ "probe $fmt show" plain "$gate" -- "$probe" -Zunstable-options --format "$fmt" $one \
    --show-output passes fails prints starts_thread
done
case_ "probe aborts" plain -- "$probe" $one aborts
case_ "probe logfile" plain -- "$probe" $one "$log" fails passes after_success
case_ "probe backtrace" plain SCENERY_BACKTRACE=1 -- "$probe" $one fails
case_ "probe refuse" plain PROBE_REFUSE_THREADS=11 -- "$probe" --test-threads=2 fails passes
case_ "probe refuse eperm" plain PROBE_REFUSE_THREADS=1 -- "$probe" $one passes
case_ "probe min stack" plain SCENERY_CHECK_MIN_STACK=1048576 -- "$probe" --show-output --exact probe::stack_size
case_ "probe fail-fast" plain "$gate" -- "$probe" -Zunstable-options --fail-fast $one fails passes
fault="$programs/e2e_fault_probe"
for c in fails passes stack_size terminates_in_thread throws_through_noexcept; do
  case_ "fault $c" plain -- "$fault" $one --show-output --exact "fault::$c"
done
# A hundred threads print at once: their lines in any order.
case_ "fault hundred_threads" sort -- "$fault" $one --show-output --exact fault::hundred_threads
crash="$programs/e2e_crash_probe"
for c in aborts divides_by_zero fails null_dereference overflows_stack passes prints_bad_memory; do
  for fmt in pretty json junit; do
    case_ "crash $c $fmt" plain "$gate" -- "$crash" -Zunstable-options --format "$fmt" $one \
      "$log" --exact "crash::$c"
  done
done
case_ "crash in a run" plain -- "$crash" $one passes fails null_dereference
for p in registered_checks registered_checks_mixed registered_checks_twin registered_checks_messages \
  capture_threads_program; do
  for fmt in pretty json; do
    case_ "$p $fmt" plain "$gate" -- "$programs/$p" -Zunstable-options --format "$fmt" $one
  done
  case_ "$p list" plain -- "$programs/$p" --list
  case_ "$p backtrace" plain SCENERY_BACKTRACE=1 -- "$programs/$p" $one
done
echo "$(grep -c '^=== ' "$out") runs captured in $out" >&2
