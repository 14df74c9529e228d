#!/usr/bin/env bash
# Runs step lists of tools/steps.sh (what tools/test and tools/test-sanitizers
# are made of) with stand-in steps, and compares the screen, the status and
# the logs with what they should be.
# Usage: steps_test.sh STEPS_SH
set -uo pipefail
steps_sh=$(realpath "$1")
# Run from a step of tools/test, this is not a step list inside that step.
unset STEP_NOTE STEP_FAILURES
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
cd "${work}" || exit 1
failures=0

# check NAME EXPECTED_STATUS EXPECTED_SCREEN SCRIPT: runs SCRIPT (bash, with
# tools/steps.sh sourced) and compares its status and its output, with the
# durations written as D.
check() {
  local name=$1 status=$2 expected=$3 script=$4 got got_status=0
  got=$(bash -c "source '${steps_sh}'; ${script}" 2>&1) || got_status=$?
  got=$(sed -E 's/([0-9]+m)?[0-9]+s\)/D)/' <<<"${got}")
  if [ "${got_status}" != "${status}" ] || [ "${got}" != "${expected}" ]; then
    echo "FAIL ${name}: status ${got_status} (expected ${status}), screen:"
    echo "${got}"
    echo "-- expected:"
    echo "${expected}"
    failures=$((failures + 1))
  fi
}

# Stand-in steps: one that passes with a note, one that fails with much
# output and says what failed, one that fails with only a log.
cat >steps.sh <<'EOF'
passes() { echo "a line of the build"; echo "12 tests" >"${STEP_NOTE}"; }
fails_saying_why() {
  seq 1 5000
  echo "test 7 failed: expected 98, got 97" >>"${STEP_FAILURES}"
  return 3
}
fails_with_a_log() { seq 1 100; return 1; }
EOF

check "every step passes" 0 "== one
   one: passed (12 tests, D)
== two
   two: passed (D)
== all: all 2 steps passed: one (12 tests), two; logs in logs/" \
  "source steps.sh; steps_begin all logs; step one passes; step two true; steps_end"

# The failures are shown, not the 5000 lines; the later steps still run; the
# log of the failed step keeps everything.
check "a failed step shows what failed and the others run" 1 "== one
   one: FAILED, status 3 (D); log: logs/one.log
test 7 failed: expected 98, got 97
== two
   two: FAILED, status 1 (D); log: logs/two.log
$(seq 61 100)
== three
   three: passed (12 tests, D)
== all: FAILED 2 of 3 steps: one, two; passed: three (12 tests); logs in logs/" \
  "source steps.sh; steps_begin all logs; step one fails_saying_why;
   step two fails_with_a_log; step three passes; steps_end"
if [ "$(wc -l <logs/one.log)" -ne 5000 ]; then
  echo "FAIL the log of a failed step is not whole"
  failures=$((failures + 1))
fi

check "a required step stops the rest" 1 "== deps
   deps: FAILED, status 1 (D); log: logs/deps.log
$(seq 61 100)
   the steps after deps need it: not run
== all: FAILED 1 of 1 steps: deps; passed: none; logs in logs/" \
  "source steps.sh; steps_begin all logs; step --required deps fails_with_a_log;
   step two passes; steps_end"

# A step list run as a step hands its failures and its passes up.
cat >inner <<EOF
source '${steps_sh}'
source steps.sh
steps_begin inner inner-logs
step a passes
step b fails_saying_why
steps_end
EOF
check "steps inside a step" 1 "== outer
   outer: FAILED, status 1 (a (12 tests), D); log: logs/outer.log
b: FAILED (log: inner-logs/b.log)
test 7 failed: expected 98, got 97
== all: FAILED 1 of 1 steps: outer; passed: none; logs in logs/" \
  "steps_begin all logs; step outer bash inner; steps_end"

# ctest_preset: the failed test's output and the verdict, not the passes.
mkdir -p bin build/p
cat >bin/ctest <<'EOF'
#!/bin/sh
echo "    Start 1: a"
echo "1/2 Test #1: a ....   Passed    0.01 sec"
echo "    Start 2: b"
echo "2/2 Test #2: b ....***Failed    0.01 sec"
echo "expected 98, got 97"
echo ""
echo "50% tests passed, 1 tests failed out of 2"
exit 8
EOF
chmod +x bin/ctest
check "ctest_preset shows the failed tests" 1 "== p
   p: FAILED, status 8 (1 of 2 tests failed, D); log: logs/p.log
2/2 Test #2: b ....***Failed    0.01 sec
expected 98, got 97

50% tests passed, 1 tests failed out of 2
(whole log: build/p/ctest.log)
== all: FAILED 1 of 1 steps: p; passed: none; logs in logs/" \
  "PATH=\"${work}/bin:\${PATH}\"; steps_begin all logs; step p ctest_preset p; steps_end"

[ "${failures}" -eq 0 ] && echo "all step lists behave"
exit $((failures > 0))
