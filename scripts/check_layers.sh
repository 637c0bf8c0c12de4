#!/usr/bin/env bash
# Fails when a runner folder includes from a layer it may not use:
# base uses nothing; check and terminal use base; report uses those three; cli uses them and
# report; worker uses base and check; run uses all.
set -euo pipefail
cd "$(dirname "$0")/../runner"
declare -A allowed=(
  [base]="base" [check]="base check" [terminal]="base terminal"
  [report]="base check terminal report" [cli]="base check terminal report cli"
  [worker]="base check worker" [run]="base check cli terminal report worker run")
status=0
for layer in "${!allowed[@]}"; do
  while IFS= read -r line; do
    used="${line#*\"runner/}"; used="${used%%/*}"
    case " ${allowed[$layer]} " in
      *" $used "*) ;;
      *) echo "runner/$layer may not use runner/$used: $line" >&2; status=1 ;;
    esac
  done < <(grep -rH '#include "runner/' "$layer" || true)
done
exit $status
