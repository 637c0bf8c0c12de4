#!/usr/bin/env bash
# Installs whatever the build and the tests need and this machine lacks (Debian).
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd make || need+=(make)
if [ "${1:-}" = "--tests" ]; then
  have_pkg libgtest-dev || need+=(libgtest-dev)
  have_pkg libbenchmark-dev || need+=(libbenchmark-dev)
  have_cmd clang++-19 || need+=(clang-19)
  have_pkg libclang-rt-19-dev || need+=(libclang-rt-19-dev)
  have_cmd tic || need+=(ncurses-bin)
  # The terminal tests compare every colour description of this database with tput; the
  # printable-character test compares its table with the Unicode Character Database.
  have_pkg ncurses-term || need+=(ncurses-term)
  have_pkg unicode-data || need+=(unicode-data)
  have_cmd xmllint || need+=(libxml2-utils)
  have_cmd python3 || need+=(python3)
  have_cmd valgrind || need+=(valgrind)
  have_cmd clang-format || need+=(clang-format)
  # A real Bazel runs a program of checks in shards (tests/bazel/sharded_run.sh).
  have_cmd bazel || need+=(bazel-bootstrap)
fi
# What the benchmark script (bench/run.sh) needs besides the build; never the tests.
if [ "${1:-}" = "--bench" ]; then
  have_pkg libbenchmark-dev || need+=(libbenchmark-dev)
  have_cmd hyperfine || need+=(hyperfine)
  have_cmd jq || need+=(jq)
  [ -x /usr/bin/time ] || need+=(time)
  have_cmd valgrind || need+=(valgrind)
fi

if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  echo "installing: ${need[*]}" >&2
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${need[@]}" >/dev/null
fi
