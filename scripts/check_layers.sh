#!/usr/bin/env bash
# Fails when a runner folder includes from a layer it may not use:
# base uses nothing; check, cli and terminal use base; report uses those four; run uses all.
set -euo pipefail
cd "$(dirname "$0")/../runner"
declare -A allowed=(
  [base]="base" [check]="base check" [cli]="base cli" [terminal]="base terminal"
  [report]="base check cli terminal report" [run]="base check cli terminal report run")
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
