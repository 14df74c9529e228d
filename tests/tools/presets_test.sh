#!/usr/bin/env bash
# Configures every preset afresh in a scratch folder and fails on any
# variable that a preset sets but the project does not use (a compiler for a
# language it does not enable, an option that no longer exists).
# Usage: presets_test.sh CMAKE SOURCE_DIR
set -uo pipefail
cmake=$1
source_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "${scratch}"' EXIT
cd "${source_dir}" || exit 1

presets=$("${cmake}" --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p')
[ -n "${presets}" ] || { echo "no configure presets listed"; exit 1; }
failures=0
for preset in ${presets}; do
  log="${scratch}/${preset}.log"
  if ! "${cmake}" --preset "${preset}" -B "${scratch}/${preset}" >"${log}" 2>&1; then
    echo "${preset}: configure failed"
    cat "${log}"
    failures=$((failures + 1))
  elif grep -q 'Manually-specified variables were not used' "${log}"; then
    echo "${preset}: sets variables the project does not use:"
    grep -A 10 'Manually-specified variables were not used' "${log}"
    failures=$((failures + 1))
  else
    echo "${preset}: configured, every variable used"
  fi
  rm -rf "${scratch:?}/${preset}"
done
exit $((failures > 0))
