#!/usr/bin/env bash
# The bash completion of tallix: it offers exactly the options that
# `tallix --help` lists, and the right values after the options that take one.
# Usage: completion_test.sh COMPLETION TALLIX
set -uo pipefail
# shellcheck disable=SC1090
source "$1"
tallix=$2

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The words the completion offers for the command line "$@", the last word
# being completed, sorted, on one line.
complete_words() {
  COMP_WORDS=(tallix "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _tallix
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# The options of --help: "  -p,--precision N  ..." gives -p and --precision.
help_options=$("${tallix}" --help | sed -n '/^Options:/,/^$/p' | grep -oE '^  -[^ ]+' |
  tr ',' '\n' | sed 's/^ *//' | sort | tr '\n' ' ' | sed 's/ $//')
[ -n "${help_options}" ] || fail "no options found in tallix --help"
offered=$(complete_words -)
[ "${offered}" = "${help_options}" ] ||
  fail "tallix --help lists: ${help_options}"$'\n'"      the completion offers: ${offered}"$'\n'"      (cli/completion/tallix.bash lists them)"

# After each option that takes a value, no option is offered (-f offers '-',
# standard input).
for option in $("${tallix}" --help | sed -n '/^Options:/,/^$/p' |
  grep -oE '^  -[^ ]+ [A-Z=]+' | cut -d' ' -f3 | tr ',' ' '); do
  offered=$(complete_words "${option}" -)
  [ -z "${offered}" ] || [ "${offered}" = "-" ] || fail "after ${option}: ${offered}"
done

scratch=$(mktemp -d)
trap 'rm -rf "${scratch}"' EXIT
touch "${scratch}/sums.txt" "${scratch}/sines.txt" "${scratch}/other"
cd "${scratch}" || exit 1

# check EXPECTED WORD... : the completion of the last WORD.
check() {
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  [ "${got}" = "${expected}" ] || fail "tallix $*<TAB>: '${got}', expected '${expected}'"
}
check "--max-line --max-work" --max
check "--precision" 2 --pre
check "--precision" -D A=1 --pre
check "-p" --json -p
check "10 11 12 13 14 15 16 17 18 2 3 4 5 6 7 8 9" -p ""  # sorted as text
check "10 11 12 13 14 15 16 17 18" --precision 1
check "10 11 12 13 14 15 16 17 18" --precision = 1  # --precision=1, split at '=' by bash
check "10 11 12 13 14 15 16 17 18 2 3 4 5 6 7 8 9" --precision =
check "sines.txt sums.txt" -f s
check "sines.txt sums.txt" --file = s
check "- other sines.txt sums.txt" -f ""
check "" -D ""
check "" --thousands ""
check "" --no-definitions s  # an expression
check "" -2  # an expression: -2+3
check "" "-("
check "" -- -  # after "--", expressions only
check "" -- --json -
echo "${failures} failures"
[ "${failures}" -eq 0 ]
