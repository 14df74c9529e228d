#!/usr/bin/env bash
# Runs tools/run in a sandbox: its own copy of the script, a cmake that only
# records what it was asked to build, the real tallix and a stand-in demo.
# Usage: run_test.sh TOOLS_RUN TALLIX
# (It runs itself again under xvfb-run, with a third argument, for the cases
# with a display that answers.)
set -uo pipefail
script=$(realpath "$1")
tallix=$(realpath "$2")
on_display=${3:-}

sandbox=$(mktemp -d)
trap 'rm -rf "${sandbox}"' EXIT
mkdir -p "${sandbox}/tools" "${sandbox}/bin" "${sandbox}/build/run/cli" \
  "${sandbox}/build/run/demo"
cp "${script}" "${sandbox}/tools/run"
printf '#!/bin/sh\necho "$*" >>"%s/install-deps.log"\n' "${sandbox}" >"${sandbox}/tools/install-deps"
printf '#!/bin/sh\necho "$*" >>"%s/cmake.log"\n' "${sandbox}" >"${sandbox}/bin/cmake"
printf '#!/bin/sh\necho "demo window on $DISPLAY"\n' >"${sandbox}/build/run/demo/tallix-demo"
chmod +x "${sandbox}/tools/"* "${sandbox}/bin/cmake" "${sandbox}/build/run/demo/tallix-demo"
ln -s "${tallix}" "${sandbox}/build/run/cli/tallix"
export PATH="${sandbox}/bin:${PATH}"

failures=0

# check NAME EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR EXPECTED_TARGET [ARG...]
# Runs the sandboxed tools/run with ARGs in the current environment.
check() {
  local name=$1 status=$2 out=$3 err=$4 target=$5
  shift 5
  rm -f "${sandbox}/cmake.log" "${sandbox}/install-deps.log"
  local got_out got_err got_status
  got_out=$("${sandbox}/tools/run" "$@" 2>"${sandbox}/stderr")
  got_status=$?
  got_err=$(cat "${sandbox}/stderr")
  local built installed
  built=$(grep -- '--build' "${sandbox}/cmake.log" 2>/dev/null)
  # Only what building and running needs, not the tests' packages.
  installed=$(cat "${sandbox}/install-deps.log" 2>/dev/null)
  if [ "${got_status}" != "${status}" ] || [ "${got_out}" != "${out}" ] ||
    [ "${got_err}" != "${err}" ] || [ "${built}" != "--build --preset run --target ${target}" ] ||
    [ "${installed}" != "run" ]; then
    echo "FAILED ${name}"
    echo "  status ${got_status}, expected ${status}"
    echo "  stdout '${got_out}', expected '${out}'"
    echo "  stderr '${got_err}', expected '${err}'"
    echo "  built  '${built}', expected '--build --preset run --target ${target}'"
    echo "  installed '${installed}', expected 'run'"
    failures=$((failures + 1))
  else
    echo "ok ${name}"
  fi
}

unset WAYLAND_DISPLAY
if [ -n "${on_display}" ]; then
  check DisplayOpensTheWindow 0 "demo window on ${DISPLAY}" "" tallix-demo
  check ArgumentsGoToTallixOnADisplay 0 4 "" tallix_cli 2+2
  exit "${failures}"
fi

# A display number that no X server holds: no socket and no lock file.
free=99
while [ -e "/tmp/.X11-unix/X${free}" ] || [ -e "/tmp/.X${free}-lock" ]; do
  free=$((free + 1))
done

(
  unset DISPLAY
  check NoDisplayRunsTheExample 0 98 "no display: running tallix '2*(3+4)^2'" tallix_cli
  check ArgumentsGoToTallix 1 $'0\n5' "tallix: argument 1: error 1: Divide by Zero" tallix_cli 1/0 -D A=2 'A+3'
  exit "${failures}"
) || failures=$((failures + $?))
(
  export DISPLAY=":${free}"
  check UnusableDisplayRunsTheExample 0 98 \
    "display :${free} cannot be opened: running tallix '2*(3+4)^2'" tallix_cli
  exit "${failures}"
) || failures=$((failures + $?))
if command -v xvfb-run >/dev/null; then
  xvfb-run -a bash "$0" "${script}" "${tallix}" on-display || failures=$((failures + $?))
else
  echo "skipped the cases with a display: no xvfb-run"
fi

[ "${failures}" -eq 0 ]
