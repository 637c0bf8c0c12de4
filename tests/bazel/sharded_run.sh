#!/usr/bin/env bash
# A real Bazel runs a program of checks as a sharded test: an sh_test with shard_count = 3 that
# runs the program the CMake build made. Three runs: one that passes (every check in exactly one
# shard, each shard's test.xml the runner's JUnit document), one with a failing check (its shard
# fails, and only it), one with a check that sleeps past --test_timeout=3 (its shard's test.xml
# names it as interrupted). Bazel works offline: the three repositories it would download are
# local stand-ins. Its cache stays in the work folder, and its server is stopped at the end.
# Usage: tests/bazel/sharded_run.sh PROGRAM WORK_DIR. Exit 77 (skipped) without bazel.
set -euo pipefail
program="$1"
work="$2"
if ! command -v bazel >/dev/null 2>&1; then
  echo "bazel is not installed (scripts/deps.sh --tests installs bazel-bootstrap)" >&2
  exit 77
fi

stubs="$work/stubs"
ws="$work/workspace"
root="$work/output_root"
rm -rf "$stubs" "$ws"
mkdir -p "$stubs/rules_cc/cc" "$stubs/rules_java/java" "$stubs/remote_coverage_tools" "$ws"

# rules_cc and rules_java: each rule forwarded to Bazel's own.
forward() {
  for rule in "$@"; do printf 'def %s(**kwargs):\n    native.%s(**kwargs)\n\n' "$rule" "$rule"; done
}
forward cc_binary cc_library cc_test cc_import cc_proto_library cc_toolchain cc_toolchain_suite \
  objc_library objc_import fdo_profile fdo_prefetch_hints >"$stubs/rules_cc/cc/defs.bzl"
forward java_binary java_library java_import java_test java_toolchain java_runtime java_plugin \
  java_proto_library java_lite_proto_library java_package_configuration \
  >"$stubs/rules_java/java/defs.bzl"
touch "$stubs/rules_cc/cc/BUILD" "$stubs/rules_java/java/BUILD"
# remote_coverage_tools: the one target a test needs of it.
printf '#!/bin/sh\nexit 0\n' >"$stubs/remote_coverage_tools/generator.sh"
chmod +x "$stubs/remote_coverage_tools/generator.sh"
cat >"$stubs/remote_coverage_tools/BUILD" <<'BUILD'
sh_binary(
    name = "coverage_report_generator",
    srcs = ["generator.sh"],
    visibility = ["//visibility:public"],
)
BUILD
for repo in rules_cc rules_java remote_coverage_tools; do
  echo "workspace(name = \"$repo\")" >"$stubs/$repo/WORKSPACE"
done
touch "$stubs/rules_cc/BUILD" "$stubs/rules_java/BUILD"

cat >"$ws/WORKSPACE" <<WORKSPACE
local_repository(name = "rules_cc", path = "$stubs/rules_cc")
local_repository(name = "rules_java", path = "$stubs/rules_java")
local_repository(name = "remote_coverage_tools", path = "$stubs/remote_coverage_tools")
WORKSPACE
cp "$program" "$ws/checks_bin"
printf '#!/bin/sh\nexec ./checks_bin "$@"\n' >"$ws/run_checks.sh"
chmod +x "$ws/run_checks.sh"
cat >"$ws/BUILD" <<'BUILD'
sh_test(
    name = "checks",
    srcs = ["run_checks.sh"],
    data = ["checks_bin"],
    shard_count = 3,
)
BUILD

cd "$ws"
# The system rc file carries the packaged install base; a home rc file stays out.
bazel_startup=(--output_user_root="$root" --nohome_rc)
trap 'bazel "${bazel_startup[@]}" shutdown >/dev/null 2>&1 || true' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# bazel_test NAME FILTER [OPTIONS...]: runs the sharded test, keeps its summary and status.
bazel_test() {
  local name="$1" filter="$2"
  shift 2
  local status=0
  bazel "${bazel_startup[@]}" test //:checks --test_filter="$filter" --spawn_strategy=standalone \
    --color=no --curses=no --noshow_progress --test_output=summary "$@" \
    >"$work/$name.out" 2>&1 || status=$?
  echo "== bazel test --test_filter=$filter $* (status $status)"
  grep -E '^//:checks|^Executed|shards? |TIMEOUT|FAILED|PASSED' "$work/$name.out" || true
  return "$status"
}

shard_xml() { cat "bazel-testlogs/checks/shard_$1_of_3/test.xml"; }
# The full names of the test cases of a JUnit document, one a line: a unit check's class name is
# its name up to its last "::".
case_names() {
  grep -o '<testcase classname="[^"]*" name="[^"]*"' |
    sed 's/<testcase classname="\(.*\)" name="\(.*\)"/\1::\2/'
}

# 1. Every check passes: the shards' documents are the runner's and share out every check once.
if ! bazel_test passing sum::; then fail "the passing run failed (see $work/passing.out)"; fi
all_names=""
for shard in 1 2 3; do
  xml="$(shard_xml "$shard")"
  case "$xml" in
    '<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="test" package="test"'*) ;;
    *) fail "shard $shard: test.xml is not the runner's document: ${xml:0:200}" ;;
  esac
  if command -v xmllint >/dev/null 2>&1 && ! xmllint --noout "bazel-testlogs/checks/shard_${shard}_of_3/test.xml"; then
    fail "shard $shard: test.xml is not well-formed"
  fi
  all_names+="$(echo "$xml" | case_names)"$'\n'
done
expected="$(printf 'sum::%s\n' five four one seven six three two)"
got="$(echo -n "$all_names" | sed '/^$/d' | sort)"
if [ "$got" != "$expected" ]; then fail "the shards ran $(echo $got), not each of $(echo $expected) once"; fi
echo "shards ran: $(echo $got)"

# 2. A failing check fails its shard, and only it.
if bazel_test failing sum; then fail "the run with a failing check passed"; fi
failed_shards=0
for shard in 1 2 3; do
  xml="$(shard_xml "$shard")"
  if [[ "$xml" == *'failures="1"'* ]]; then
    failed_shards=$((failed_shards + 1))
    [[ "$xml" == *'classname="sum_bad" name="wrong" time="0"><failure type="assert"/>'* ]] ||
      fail "shard $shard failed without naming sum_bad::wrong: ${xml:0:300}"
  elif [[ "$xml" != *'failures="0"'* ]]; then
    fail "shard $shard: no failure count in ${xml:0:200}"
  fi
done
[ "$failed_shards" = 1 ] || fail "$failed_shards shards failed, not 1"
grep -q 'FAILED in 1 out of 3' "$work/failing.out" || fail "Bazel does not report 1 failed shard of 3"

# 3. A check that sleeps past the timeout is named as interrupted in its shard's document.
if bazel_test timeout sleep --test_timeout=3; then fail "the run past its timeout passed"; fi
grep -q 'TIMEOUT' "$work/timeout.out" || fail "Bazel does not report the timeout"
named=0
for shard in 1 2 3; do
  xml="$(shard_xml "$shard")"
  if [[ "$xml" =~ classname=\"sleep\"\ name=\"long_wait\"\ time=\"0\"\>\<failure\ message=\"interrupted\ by\ SIGTERM\ \(15\)\ after\ [0-9]+\.[0-9]\ s\" ]]; then
    named=$((named + 1))
    [[ "$xml" == *'</testsuite></testsuites>' ]] || fail "shard $shard: the document is not complete"
    echo "shard $shard test.xml: $xml"
  fi
done
[ "$named" = 1 ] || fail "the interrupted check is named in $named shards' test.xml, not 1"

if [ "$failures" != 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "bazel: sharded runs as expected"
