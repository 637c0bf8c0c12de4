#!/usr/bin/env bash
# Peak memory of a run whose failing check printed N MiB: bench/output_memory.cpp under
# /usr/bin/time -v in each report format, with and without XML_OUTPUT_FILE, one run at a time.
# Prints a table of peak RSS and of peak RSS over the size of the output; the target is at most
# about 1.5 times the output plus a constant (1.6 GiB for 1 GiB printed) in every row.
#
# Usage: bench/output_memory.sh [build-dir]     (default build/bench; built in Release)
# Environment: OUTPUT_MIB (the sizes, default "256 1024"), NO_BUILD=1 to use the build as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="${1:-build/bench}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
sizes="${OUTPUT_MIB:-256 1024}"

if [ "${NO_BUILD:-0}" != 1 ]; then
  echo "== build $build (Release)" >&2
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DSCENERY_BUILD_BENCH=ON -DSCENERY_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target output_memory >/dev/null
fi
program="$build/bench/output_memory"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset CHECKRUN_CHECK_THREADS CHECKRUN_CHECK_NOCAPTURE CHECKRUN_CHECK_SHUFFLE \
  CHECKRUN_CHECK_SHUFFLE_SEED CHECKRUN_CHECK_MIN_STACK CHECKRUN_BACKTRACE XML_OUTPUT_FILE
export TERM=xterm CHECKRUN_CHECK_UNSTABLE=1

# peak <mib> <xml-file or -> <format>: the peak RSS in KiB of one run; its report goes to
# /dev/null. A run that does not end with status 101 (one check failed) stops the script.
peak() {
  local mib="$1" xml="$2" format="$3" status
  local -a env_args=()
  [ "$xml" = - ] || env_args=(XML_OUTPUT_FILE="$xml")
  set +e
  env "${env_args[@]}" /usr/bin/time -v -o "$work/time" "$program" "$mib" \
    -Z unstable-options --format "$format" >/dev/null 2>"$work/err"
  status=$?
  set -e
  if [ "$status" != 101 ]; then
    echo "output_memory $mib --format $format: status $status" >&2
    cat "$work/err" >&2
    exit 1
  fi
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time"
}

echo
echo "Peak RSS of a run whose failing check printed N MiB (one run each, report to /dev/null)."
echo
printf '| %6s | %-32s | %14s | %12s |\n' "N MiB" "report" "peak RSS KiB" "RSS / output"
printf '|%s|%s|%s|%s|\n' -------- ---------------------------------- ---------------- --------------
for mib in $sizes; do
  for format in pretty terse json junit; do
    for xml in - "$work/report.xml"; do
      label="--format $format"
      [ "$xml" = - ] || label="$label, XML_OUTPUT_FILE"
      rss=$(peak "$mib" "$xml" "$format")
      rm -f "$work/report.xml"
      printf '| %6d | %-32s | %14d | %11.2fx |\n' "$mib" "$label" "$rss" \
        "$(awk -v r="$rss" -v m="$mib" 'BEGIN { print r / (m * 1024) }')"
    done
  done
done
echo
echo "Target: RSS / output at most about 1.5x plus a constant (at most 1.6x for 1024 MiB)."
