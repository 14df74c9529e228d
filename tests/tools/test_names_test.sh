#!/usr/bin/env bash
# Every ctest name in BUILD_DIR is short and printable, so that tools/test's
# lines stay readable: no raw bytes, no googletest dump of a parameter.
# Usage: test_names_test.sh CTEST BUILD_DIR
set -uo pipefail
ctest=$1
build=$2
limit=120

names=$("${ctest}" --test-dir "${build}" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "${names}" ] || { echo "no tests listed in ${build}"; exit 1; }
bad=$(printf '%s\n' "${names}" |
  LC_ALL=C awk -v limit="${limit}" 'length($0) > limit || /[^[:print:]]/ || /GetParam/')
if [ -n "${bad}" ]; then
  echo "test names longer than ${limit} characters, or not printable:"
  printf '%s\n' "${bad}" | LC_ALL=C cat -v
  exit 1
fi
echo "$(printf '%s\n' "${names}" | wc -l) names, all printable and at most ${limit} characters"
