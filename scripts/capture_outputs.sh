#!/usr/bin/env bash
# The end-to-end scenarios: the built programs of checks run over a fixed set of arguments and
# environments, each run's standard output, standard error, exit status and log file written as
# one section, with what changes from run to run masked (durations, thread ids, addresses,
# paths) by the tests' masker (tests/support/mask_output). The case list below is the one list of
# scenarios: each case is also a golden file, tests/golden/e2e/PROGRAM/SCENARIO.txt, and a CTest
# test, golden.PROGRAM/SCENARIO, that runs it and compares it with its golden byte for byte. The
# goldens in the order of --list, put together, are the file of the first form.
#
#   capture_outputs.sh BUILD_DIR OUT_FILE      every case into one file; two builds that behave
#                                              the same give the same file
#   capture_outputs.sh --list                  the cases' names, PROGRAM/SCENARIO, one a line
#   capture_outputs.sh --check NAME BUILD_DIR [SANITIZER]
#                                              one case against its golden (the CTest test);
#                                              with SCENERY_UPDATE_GOLDEN=1 the golden is
#                                              rewritten first
#   capture_outputs.sh --goldens BUILD_DIR     every golden rewritten, stale ones removed
#
# Runs with several workers print results in the order checks finish, so they use one worker;
# the few that need more compare their lines sorted (kind sort), unless only one check's result
# can come first.
set -uo pipefail
usage="usage: capture_outputs.sh BUILD_DIR OUT_FILE | --list | --check NAME BUILD_DIR [SANITIZER] | --goldens BUILD_DIR"
root="$(cd "$(dirname "$0")/.." && pwd)"
goldens="$root/tests/golden/e2e"
mode=all wanted="" sanitizer="" out=""
case "${1:-}" in
  --list) mode=list build=/nonexistent ;;
  --check)
    mode=check wanted="${2:?$usage}" build="${3:?$usage}" sanitizer="${4:-}" ;;
  --goldens) mode=goldens build="${2:?$usage}" ;;
  *) mode=all build="${1:?$usage}" out="${2:?$usage}" ;;
esac
if [ "$mode" != list ]; then
  build="$(cd "$build" && pwd)" || exit 2
  masker="$build/tests/support/mask_output"
  [ -x "$masker" ] || { echo "no masker at $masker: build the tests first" >&2; exit 2; }
fi
bake="$build/src/bin/scenery-bake/scenery-bake"
programs="$build/tests/programs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ulimit -c 0  # the crashing probes end by their signal; no core files
gate="SCENERY_CHECK_UNSTABLE=1"

# Terminal descriptions of the fixtures, for the coloured runs; compiled before the first run.
terminfo() {
  [ -d "$work/terminfo" ] && return
  mkdir -p "$work/terminfo"
  for f in "$root"/tests/terminal/fixtures/*.ti; do tic -x -o "$work/terminfo" "$f" >/dev/null 2>&1; done
}

# The build and the temporary directory are named BUILD and WORK, so that goldens hold no path of
# this machine.
mask() { "$masker" "$build" BUILD "$work" WORK; }

# A case's name: the program's file name, a slash, and the label after its first word with the
# dashes that start a word dropped, words joined by "_" and characters other than letters,
# digits and ._=,+- as "_". "bake error --test-threads -1" of scenery-bake is
# scenery-bake/error_test-threads_1.
case_name() {
  local program="$1" label="$2" w words=()
  for w in ${label#* }; do
    while [ "${w#-}" != "$w" ]; do w="${w#-}"; done
    words+=("$w")
  done
  local IFS=_ scenario
  scenario="${words[*]}"
  echo "$(basename "$program")/${scenario//[^A-Za-z0-9._=,+-]/_}"
}

# case LABEL KIND ENV... -- PROGRAM ARGS...
# KIND is plain, sort (the lines of standard output and error sorted) or crash (a check dies by a
# signal: in a sanitizer build the sanitizer takes the signal and reports it with bytes of its
# own, so the golden, made in a normal build, is not compared there).
case_() {
  local label="$1" kind="$2"; shift 2
  local env=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done
  shift
  local name
  name="$(case_name "$1" "$label")"
  case "$mode" in
    list) echo "$name" >>"$work/names"; return ;;
    check)
      [ "$name" = "$wanted" ] || return
      found=1
      if [ "$kind" = crash ] && [ -n "$sanitizer" ]; then
        echo "skipped: a check of this case dies by a signal, which the $sanitizer sanitizer" \
          "takes and reports in bytes of its own; the golden is compared in a normal build"
        exit 77
      fi
      ;;
    goldens)
      mkdir -p "$goldens/$(dirname "$name")"
      out="$goldens/$name.txt.new"
      : >"$out"
      echo "$name.txt" >>"$work/names"
      ;;
  esac
  terminfo
  rm -f "$work/log"
  # In a subshell of its own, so that the shell's note of a crash does not land on the terminal.
  local status
  status="$( (env -i PATH=/usr/bin:/bin "${env[@]}" "$@" >"$work/stdout" 2>"$work/stderr" \
    </dev/null; echo $?) 2>/dev/null)"
  {
    echo "=== $label"
    echo "--- env: ${env[*]}" | mask
    echo "--- args: ${*:2}" | mask
    echo "--- status: $status"
    echo "--- stdout"
    if [ "$kind" = sort ]; then mask <"$work/stdout" | LC_ALL=C sort; else mask <"$work/stdout"; fi
    echo "--- stderr"
    if [ "$kind" = sort ]; then mask <"$work/stderr" | LC_ALL=C sort; else mask <"$work/stderr"; fi
    if [ -f "$work/log" ]; then echo "--- log"; mask <"$work/log"; fi
  } >>"$out"
  # Each golden replaced whole, so that a test running meanwhile reads the old or the new one.
  if [ "$mode" = goldens ]; then mv "$out" "$goldens/$name.txt"; fi
}

case "$mode" in
  all) : >"$out" ;;
  check) out="$work/actual"; : >"$out"; found="" ;;
  goldens) : >"$work/names" ;;
  list) : >"$work/names" ;;
esac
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
# Terse with two workers: a mark per check, whatever their order.
case_ "bake terse two workers" plain -- "$bake" --format=terse --test-threads=2
# The build system's shards and filter: a shard's counts are its own; a shard of a selection.
for index in 0 2; do
  case_ "bake shard $index of 3" plain TEST_TOTAL_SHARDS=3 TEST_SHARD_INDEX=$index -- "$bake" $one
done
case_ "bake shard of a selection" plain TEST_TOTAL_SHARDS=2 TEST_SHARD_INDEX=1 -- "$bake" \
  --exact tests::parse_hex_u32_rejects_decimal
case_ "bake testbridge filter" plain TESTBRIDGE_TEST_ONLY=parse_hex -- "$bake" $one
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
# With two workers fail-fast does not wait for sleeps_forever, which would keep the run an hour.
case_ "probe fail-fast two workers" plain "$gate" -- "$probe" -Zunstable-options --fail-fast \
  --test-threads=2 sleeps_forever fails
case_ "probe one worker" plain -- "$probe" $one passes prints starts_thread
case_ "probe failure" plain -- "$probe" --test-threads 1 fails passes
case_ "probe terse failure" plain -- "$probe" -q $one passes fails prints
case_ "probe show-output" plain -- "$probe" $one --show-output starts_thread passes prints
case_ "probe no-capture" plain -- "$probe" --no-capture $one prints fails
case_ "probe nocapture" plain -- "$probe" --nocapture $one prints fails
case_ "probe nocapture empty variable" plain SCENERY_CHECK_NOCAPTURE= -- "$probe" $one prints fails
case_ "probe nocapture variable" plain SCENERY_CHECK_NOCAPTURE=yes -- "$probe" $one prints fails
case_ "probe nocapture variable 0" plain SCENERY_CHECK_NOCAPTURE=0 -- "$probe" $one prints
# A failure after the check's result was sent, with one worker and with two (where a worker
# without exit work left is joined only after its result was reported).
case_ "probe after_success" plain -- "$probe" $one after_success
case_ "probe after_success two workers" plain -- "$probe" --test-threads=2 after_success
case_ "probe bench" plain -- "$probe" --bench $one fails sleeps_forever
case_ "probe bench test" plain -- "$probe" --bench --test $one passes
case_ "probe nothing selected" plain -- "$probe" no_such_check
case_ "probe shuffle" plain "$gate" -- "$probe" -Zunstable-options --shuffle-seed=42 $one \
  --skip=sleeps_forever --skip=slow --skip=fails --skip=after --skip=stack --skip=aborts
case_ "probe env SCENERY_CHECK_SHUFFLE_SEED=abc" plain "$gate" SCENERY_CHECK_SHUFFLE_SEED=abc -- \
  "$probe" -Zunstable-options
case_ "probe env SCENERY_CHECK_TIME_UNIT=200,100" plain "$gate" SCENERY_CHECK_TIME_UNIT=200,100 -- \
  "$probe" -Zunstable-options --report-time
case_ "probe env SCENERY_CHECK_THREADS=0" plain SCENERY_CHECK_THREADS=0 -- "$probe" passes
case_ "probe env SCENERY_CHECK_THREADS=many" plain SCENERY_CHECK_THREADS=many -- "$probe" passes
case_ "probe env list SCENERY_CHECK_THREADS=0" plain SCENERY_CHECK_THREADS=0 -- "$probe" --list passes
case_ "probe logfile time" plain "$gate" -- "$probe" -Zunstable-options --report-time "$log" $one \
  passes
case_ "probe logfile bad" plain -- "$probe" --logfile "$work/no/such/dir.log" passes
case_ "probe list logfile" plain -- "$probe" --list --logfile "$work/log" pass prints
case_ "probe list junit" plain "$gate" -- "$probe" -Zunstable-options --format=junit --list passes
case_ "probe list terse" plain -- "$probe" --list -q pass prints
case_ "probe list nothing" plain -- "$probe" --list nothing
case_ "probe list json" plain "$gate" -- "$probe" -Zunstable-options --format json --list \
  --exact probe::fails
fault="$programs/e2e_fault_probe"
for c in fails passes stack_size terminates_in_thread throws_through_noexcept; do
  case_ "fault $c" plain -- "$fault" $one --show-output --exact "fault::$c"
done
case_ "fault nocapture logfile" plain -- "$fault" $one --no-capture "$log" fails passes
# A hundred threads print at once: their lines in any order.
case_ "fault hundred_threads" sort -- "$fault" $one --show-output --exact fault::hundred_threads
crash="$programs/e2e_crash_probe"
for c in aborts divides_by_zero fails null_dereference overflows_stack passes prints_bad_memory; do
  kind=crash
  if [ "$c" = fails ] || [ "$c" = passes ]; then kind=plain; fi
  for fmt in pretty json junit; do
    case_ "crash $c $fmt" "$kind" "$gate" -- "$crash" -Zunstable-options --format "$fmt" $one \
      "$log" --exact "crash::$c"
  done
done
case_ "crash in a run" crash -- "$crash" $one passes fails null_dereference
for c in aborts divides_by_zero null_dereference overflows_stack; do
  case_ "crash $c terse" crash "$gate" -- "$crash" -Zunstable-options --format terse $one "$log" \
    --exact "crash::$c"
done
# A failure, then a crash, then a check never started; a crash with two workers while the other
# check sleeps; a crash with several checks never started; a crash without capture.
for fmt in pretty terse json junit; do
  case_ "crash after a failure $fmt" crash "$gate" -- "$crash" -Zunstable-options --format "$fmt" \
    $one "$log" fails null_dereference passes
  case_ "crash beside a sleeper $fmt" crash "$gate" -- "$crash" -Zunstable-options --format "$fmt" \
    --test-threads=2 "$log" null_dereference sleeps
done
case_ "crash before three" crash -- "$crash" $one null_dereference passes prints sleeps
case_ "crash nocapture" crash -- "$crash" $one --nocapture null_dereference
for p in registered_checks registered_checks_mixed registered_checks_twin registered_checks_messages \
  capture_threads_program; do
  for fmt in pretty json; do
    case_ "$p $fmt" plain "$gate" -- "$programs/$p" -Zunstable-options --format "$fmt" $one
  done
  case_ "$p list" plain -- "$programs/$p" --list
  case_ "$p backtrace" plain SCENERY_BACKTRACE=1 -- "$programs/$p" $one
done
# The programs of self-registering checks read CHECKRUN_ settings: their machine formats behind
# that gate, a run of a few, and the listing in terse form.
for p in registered_checks registered_checks_mixed registered_checks_messages; do
  case_ "$p json gated" plain CHECKRUN_CHECK_UNSTABLE=1 -- "$programs/$p" -Zunstable-options \
    --format json $one
  case_ "$p terse list" plain -- "$programs/$p" --list --format terse
done
# Sections: the runs of each check's body, and failure texts that name their sections.
for fmt in pretty json junit; do
  case_ "sections $fmt" plain -- "$programs/sections" --format "$fmt" $one
done
case_ "sections backtrace" plain CHECKRUN_BACKTRACE=1 -- "$programs/sections" $one \
  --exact sections::ring_sections
case_ "registered_checks exact" plain -- "$programs/registered_checks" $one --exact \
  named::module::alpha registered_checks_steps::steps_that_hold
# A check whose name is not text (a row label with a line feed) stops the program first.
odd="$programs/registered_checks_odd_name"
case_ "registered_checks_odd_name list" plain -- "$odd" --list
case_ "registered_checks_odd_name json" plain -- "$odd" --format json
# Checks with tags: a tag filter, a tag skip and the JSON listing with its "tags" members; a tag
# that is not a word stops the program first.
tags="$programs/tags_program"
case_ "tags_program tag_filter" plain -- "$tags" $one @slow parse
case_ "tags_program tag_skip" plain -- "$tags" $one --skip @net
case_ "tags_program json_list" plain -- "$tags" --list --format json
case_ "registered_checks_bad_tag list" plain -- "$programs/registered_checks_bad_tag" --list
# Checks that print colour codes, control bytes and noncharacters: the documents carry them in
# their debug forms.
hostile="$programs/hostile_output"
for fmt in json junit; do
  case_ "hostile_output $fmt" plain -- "$hostile" --format "$fmt" $one
done
# Checks that close, reopen, rebuffer or replace stdout and stderr, beside witnesses; and checks
# that close or reuse descriptor 1: the reports go on where they were going.
stdio="$programs/hostile_stdio"
case_ "hostile_stdio pretty" plain -- "$stdio" --show-output $one "$log" --skip descriptor
case_ "hostile_stdio junit" plain -- "$stdio" --format junit $one --skip descriptor
for check in descriptor_1_closed descriptor_1_reused; do
  case_ "hostile_stdio $check" plain -- "$stdio" $one "$log" --exact "stdio::$check" \
    stdio::witness_fails stdio::witness_passes
done
# A program whose main names its settings PORTCHECK_.
prefix="$programs/settings_prefix_program"
case_ "settings_prefix_program threads" plain PORTCHECK_CHECK_THREADS=0 -- "$prefix"
case_ "settings_prefix_program other prefix" plain SCENERY_CHECK_THREADS=0 -- "$prefix" passes
case_ "settings_prefix_program other backtrace" plain SCENERY_BACKTRACE=1 -- "$prefix" fails
case_ "settings_prefix_program gate" plain -- "$prefix" -Z unstable-options
case_ "settings_prefix_program help" plain -- "$prefix" --help
# Threads that checks start, and the C library's streams (C_STDIO=1), captured and not.
threads="$programs/capture_threads_program"
for fmt in pretty json junit; do
  case_ "capture_threads_program show $fmt" plain "$gate" -- "$threads" -Zunstable-options \
    --format "$fmt" --test-threads 1 --show-output
done
case_ "capture_threads_program nocapture" plain -- "$threads" --nocapture --test-threads 1
case_ "capture_threads_program main thread prints" plain MAIN_THREAD_PRINTS=1 -- "$threads" \
  --test-threads 1 --show-output std_thread
case_ "capture_threads_program outlives" plain OUTLIVES=1 -- "$threads" --test-threads 1 \
  --show-output
case_ "capture_threads_program stdio show" plain C_STDIO=1 -- "$threads" --test-threads 1 \
  --show-output
case_ "capture_threads_program stdio nocapture" plain C_STDIO=1 -- "$threads" --nocapture \
  --test-threads 1
case_ "capture_threads_program stdio main printfs" plain C_STDIO=1 MAIN_PRINTFS=1 -- "$threads" \
  --test-threads 1 --exact stdio::started_thread
case_ "capture_threads_program stdio own stdout" plain C_STDIO=1 OWN_STDOUT=1 -- "$threads" \
  --test-threads 1 --show-output --exact stdio::interleaved
case_ "capture_threads_program stdio abort" crash C_STDIO=1 ABORT_WITH_A_BUFFER=1 -- "$threads" \
  --test-threads 1 stdio::with_a_buffer
# Checks that skip while they run (in the body, a helper, a thread they start, a hand-written
# registry's check), one after a failing step that let it go on.
skips="$programs/skip_program"
for fmt in pretty terse json junit; do
  case_ "skip_program $fmt" plain -- "$skips" --format "$fmt" $one "$log"
done
case_ "skip_program two workers" sort -- "$skips" --test-threads=2
case "$mode" in
  list)
    twins="$(LC_ALL=C sort "$work/names" | uniq -d)"
    [ -z "$twins" ] || { echo "cases with the same name: $twins" >&2; exit 1; }
    cat "$work/names"
    ;;
  all) echo "$(grep -c '^=== ' "$out") runs captured in $out" >&2 ;;
  goldens)
    # The goldens of cases no longer in the list go.
    (cd "$goldens" && find . -name '*.txt' | sed 's|^\./||' | LC_ALL=C sort) >"$work/present"
    LC_ALL=C sort "$work/names" | LC_ALL=C comm -23 "$work/present" - | while read -r stale; do
      rm "$goldens/$stale"
      echo "removed $goldens/$stale" >&2
    done
    find "$goldens" -type d -empty -delete
    echo "$(wc -l <"$work/names") goldens written in $goldens" >&2
    ;;
  check)
    [ -n "$found" ] || { echo "no case named $wanted" >&2; exit 2; }
    golden="$goldens/$wanted.txt"
    if [ -n "${SCENERY_UPDATE_GOLDEN+set}" ]; then mkdir -p "$(dirname "$golden")"; cp "$out" "$golden"; fi
    if [ ! -f "$golden" ]; then
      echo "no golden file $golden: write it with SCENERY_UPDATE_GOLDEN=1" >&2
      exit 1
    fi
    diff -u --label "golden $wanted" --label "this run" "$golden" "$out" && exit 0
    echo "the run differs from tests/golden/e2e/$wanted.txt; if the change is meant, rewrite it with" \
      "SCENERY_UPDATE_GOLDEN=1 ctest -R 'golden.$wanted\$' and review git diff" >&2
    exit 1
    ;;
esac
