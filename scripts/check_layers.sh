#!/usr/bin/env bash
# Checks the runner's layers against their table, runner/layers.txt: the table itself (every
# folder a line, uses pointing one way), each file's includes of runner/ headers, and that no
# folder's CMakeLists.txt links another layer by hand beside what the table gives it.
set -euo pipefail
cd "$(dirname "$0")/../runner"
status=0
fail() { echo "$*" >&2; status=1; }

declare -A uses=()
order=()
while IFS= read -r line; do
  [[ "$line" =~ ^([a-z]+):(.*)$ ]] || continue
  layer="${BASH_REMATCH[1]}"
  read -ra named <<< "${BASH_REMATCH[2]}"
  for used in "${named[@]}"; do
    if [[ ! -v "uses[$used]" ]]; then
      fail "runner/layers.txt: $layer uses $used, which is not on a line above it"
      continue
    fi
    for further in ${uses[$used]}; do
      case " ${named[*]} " in
        *" $further "*) ;;
        *) fail "runner/layers.txt: $layer uses $used, which uses $further; $layer must name it too" ;;
      esac
    done
  done
  uses[$layer]="${named[*]}"
  order+=("$layer")
done < layers.txt

for dir in */; do
  dir="${dir%/}"
  [[ "$dir" == include ]] && continue
  [[ -v "uses[$dir]" ]] || fail "runner/$dir is not a layer of runner/layers.txt"
done

declare -A target=()
for layer in "${order[@]}"; do
  if [[ ! -d "$layer" ]]; then
    fail "runner/layers.txt names $layer, which is no folder of runner/"
    continue
  fi
  target[$layer]="$(sed -n 's/^checkrun_add_layer(\([a-z_]*\) .*/\1/p' "$layer/CMakeLists.txt")"
done

for layer in "${order[@]}"; do
  [[ -d "$layer" ]] || continue
  while IFS= read -r line; do
    used="${line#*\"runner/}"; used="${used%%/*}"
    case " $layer ${uses[$layer]} " in
      *" $used "*) ;;
      *) fail "runner/$layer may not use runner/$used: $line" ;;
    esac
  done < <(grep -rH '#include "runner/' "$layer" || true)
  # Comments aside, a folder's CMakeLists.txt names no other layer's library.
  for other in "${order[@]}"; do
    [[ "$other" == "$layer" || -z "${target[$other]:-}" ]] && continue
    if sed 's/#.*//' "$layer/CMakeLists.txt" | grep -qw -- "${target[$other]}"; then
      fail "runner/$layer/CMakeLists.txt names ${target[$other]}; the layers it links come from runner/layers.txt"
    fi
  done
done
exit $status
