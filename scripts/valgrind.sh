#!/usr/bin/env bash
# Valgrind memcheck of scenery-bake built without sanitizers (its twin linked against the shared
# C library, whose allocator memcheck replaces): one full run in each report format,
# the same with a single check to show that what is left at exit does not grow with the checks,
# and a failing run of the fault probe with a hundred printing threads.
# Usage: scripts/valgrind.sh [BUILD_DIR] (default build/normal; built here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/normal}"
bake="$build/src/bin/scenery-bake/scenery-bake-memcheck"
probe="$build/tests/programs/e2e_fault_probe"
if [ ! -x "$bake" ] || [ ! -x "$probe" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target scenery-bake-memcheck e2e_fault_probe
fi
logs="$build/valgrind"
mkdir -p "$logs"

failures=0
declare -A in_use

# memcheck NAME EXPECTED_STATUS PROGRAM ARGS...: runs PROGRAM under memcheck, prints one line of
# figures and records the bytes still in use at exit under NAME.
memcheck() {
  local name="$1" expected="$2"
  shift 2
  local log="$logs/$name.log" status=0
  SCENERY_CHECK_UNSTABLE=1 valgrind --leak-check=full --error-exitcode=1 --log-file="$log" \
    "$@" >/dev/null 2>&1 </dev/null || status=$?
  local errors bytes blocks lost
  errors="$(sed -n 's/.*ERROR SUMMARY: \([0-9,]*\) errors.*/\1/p' "$log" | tr -d ,)"
  bytes="$(sed -n 's/.*in use at exit: \([0-9,]*\) bytes.*/\1/p' "$log" | tr -d ,)"
  blocks="$(sed -n 's/.*in use at exit: [0-9,]* bytes in \([0-9,]*\) blocks.*/\1/p' "$log" | tr -d ,)"
  lost="$(sed -n 's/.*definitely lost: \([0-9,]*\) bytes.*/\1/p' "$log" | tr -d ,)"
  printf '%-16s status %3s  errors %s  in use at exit %s bytes in %s blocks  definitely lost %s\n' \
    "$name" "$status" "${errors:-?}" "${bytes:-?}" "${blocks:-?}" "${lost:-0}"
  in_use[$name]="${bytes:-?}"
  if [ "$status" != "$expected" ] || [ "${errors:-1}" != 0 ]; then
    echo "memcheck $name: status $status (expected $expected), ${errors:-?} errors; see $log" >&2
    failures=$((failures + 1))
  fi
}

one=tests::bake_mode_parse_round_trip
for format in pretty terse json junit; do
  memcheck "$format" 0 "$bake" -Zunstable-options --format="$format" --test-threads=4
  memcheck "$format-one" 0 "$bake" -Zunstable-options --format="$format" --exact "$one"
  if [ "${in_use[$format]}" != "${in_use[$format-one]}" ]; then
    echo "memcheck $format: ${in_use[$format]} bytes left with 16 checks," \
      "${in_use[$format-one]} with one" >&2
    failures=$((failures + 1))
  fi
done
memcheck probe-failing 101 "$probe" --test-threads=4 fails passes hundred_threads

if [ "$failures" -ne 0 ]; then
  echo "valgrind: $failures failure(s)" >&2
  exit 1
fi
echo "valgrind: no errors, nothing left at exit that grows with the checks"
