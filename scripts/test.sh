#!/usr/bin/env bash
# Checks the tree's format, then builds and runs every test: a normal build with a valgrind
# memcheck of its programs, AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer,
# then each fuzz target for a bounded time (SCENERY_FUZZ_SECONDS, default 60).
#
#   bash scripts/test.sh                 # every stage, in this order
#   bash scripts/test.sh normal asan     # only the stages named
#
# The stages: format normal valgrind asan tsan fuzz. valgrind runs on the normal build and
# builds it first when it is not there.
set -euo pipefail
cd "$(dirname "$0")/.."
all_stages=(format normal valgrind asan tsan fuzz)
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  case " ${all_stages[*]} " in
    *" $stage "*) ;;
    *) echo "test.sh: unknown stage \`$stage\` (the stages: ${all_stages[*]})" >&2; exit 2 ;;
  esac
done
bash scripts/deps.sh --tests
jobs="$(nproc)"

configure_build() {
  local dir="$1"; shift
  echo "== build $dir" >&2
  cmake -S . -B "build/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "build/$dir" -j"$jobs"
}

run_build() {
  local dir="$1"
  configure_build "$@"
  echo "== test $dir" >&2
  ctest --test-dir "build/$dir" --output-on-failure -j"$jobs"
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

run_fuzz() {
  cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++-19 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSCENERY_BUILD_TESTS=OFF -DSCENERY_BUILD_FUZZ=ON -DSCENERY_WERROR=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs"
  local seconds="${SCENERY_FUZZ_SECONDS:-60}" target name corpus
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    corpus="build/fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "== fuzz $name for ${seconds}s" >&2
    "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "fuzz/corpus/${name#fuzz_}" \
      2>"build/fuzz/$name.log" || { tail -50 "build/fuzz/$name.log"; exit 1; }
    grep -E 'stat::number_of_executed_units|cov:' "build/fuzz/$name.log" | tail -2 >&2
  done
}

ran_normal=false
for stage in "${stages[@]}"; do
  echo "== $stage" >&2
  case "$stage" in
    format) bash scripts/check_format.sh ;;
    normal) run_build normal; ran_normal=true ;;
    valgrind)
      $ran_normal || configure_build normal
      bash scripts/valgrind.sh build/normal ;;
    asan) run_build asan -DSCENERY_SANITIZE=address ;;
    tsan) run_build tsan -DSCENERY_SANITIZE=thread ;;
    fuzz) run_fuzz ;;
  esac
done
echo "== passed: ${stages[*]}" >&2
