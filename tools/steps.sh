# Runs a list of steps with each one's output in a log file, shows what
# failed and ends with one summary line. Sourced by tools/test and
# tools/test-sanitizers:
#
#   source tools/steps.sh
#   steps_begin NAME LOG_DIR
#   step STEP COMMAND...          # goes on to the next step when it fails
#   step --required STEP COMMAND...   # the later steps need it: stops there
#   steps_end                     # the summary line; status 1 if any failed
#
# A step's COMMAND runs with its standard output and error in
# LOG_DIR/STEP.log. It may write a short note for the summary ("2893 tests",
# "skipped: ...") into the file $STEP_NOTE, and what failed into the file
# $STEP_FAILURES, which is shown when it fails (else the last lines of its
# log). Steps run inside a step (tools/test-sanitizers under tools/test)
# hand their failures and a note up to the step around them.

steps_begin() {
  steps_name=$1
  steps_logs=$2
  steps_passed=()
  steps_failed=()
  steps_parent_note=${STEP_NOTE:-}
  steps_parent_failures=${STEP_FAILURES:-}
  mkdir -p "${steps_logs}"
}

# Formats whole seconds as 42s or 3m07s.
steps_duration() {
  if [ "$1" -lt 60 ]; then
    printf '%ds' "$1"
  else
    printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
  fi
}

step() {
  local required=0
  if [ "$1" = "--required" ]; then
    required=1
    shift
  fi
  local name=$1
  shift
  local log="${steps_logs}/${name}.log" note_file="${steps_logs}/${name}.note"
  local failures_file="${steps_logs}/${name}.failures"
  rm -f "${note_file}" "${failures_file}"
  echo "== ${name}"
  local start=${SECONDS} status=0
  STEP_NOTE=${note_file} STEP_FAILURES=${failures_file} "$@" >"${log}" 2>&1 </dev/null ||
    status=$?
  local took note=""
  took=$(steps_duration $((SECONDS - start)))
  [ -s "${note_file}" ] && note="$(head -n 1 "${note_file}"), "
  if [ "${status}" -eq 0 ]; then
    echo "   ${name}: passed (${note}${took})"
    steps_passed+=("${name}${note:+ (${note%, })}")
    return 0
  fi
  echo "   ${name}: FAILED, status ${status} (${note}${took}); log: ${log}"
  local shown
  if [ -s "${failures_file}" ]; then
    shown=$(cat "${failures_file}")
  else
    shown=$(tail -n 40 "${log}")
  fi
  printf '%s\n' "${shown}"
  if [ -n "${steps_parent_failures}" ]; then
    printf '%s: FAILED (log: %s)\n%s\n' "${name}" "${log}" "${shown}" >>"${steps_parent_failures}"
  fi
  steps_failed+=("${name}")
  if [ "${required}" -eq 1 ]; then
    echo "   the steps after ${name} need it: not run"
    steps_end
    exit 1
  fi
}

steps_end() {
  local total=$((${#steps_passed[@]} + ${#steps_failed[@]})) passed
  passed=$(printf '%s, ' "${steps_passed[@]}")
  passed=${passed%, }
  if [ -n "${steps_parent_note}" ]; then
    echo "${passed}" >"${steps_parent_note}"
  fi
  if [ ${#steps_failed[@]} -eq 0 ]; then
    echo "== ${steps_name}: all ${total} steps passed: ${passed}; logs in ${steps_logs}/"
    return 0
  fi
  local failed
  failed=$(printf '%s, ' "${steps_failed[@]}")
  echo "== ${steps_name}: FAILED ${#steps_failed[@]} of ${total} steps: ${failed%, };" \
    "passed: ${passed:-none}; logs in ${steps_logs}/"
  return 1
}

# Runs ctest on PRESET with the output of every test kept in
# build/PRESET/ctest.log; shows (or, in a step, hands up) only the failed
# tests with their output and ctest's verdict, and notes the count.
ctest_preset() {
  local preset=$1
  shift
  local log="build/${preset}/ctest.log" status=0
  ctest --preset "${preset}" --output-on-failure "$@" >"${log}" 2>&1 || status=$?
  local verdict
  verdict=$(grep -E '^[0-9]+% tests passed' "${log}" | tail -n 1)
  local total=${verdict##* out of } failed
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"${verdict}")
  if [ -n "${STEP_NOTE:-}" ] && [ -n "${verdict}" ]; then
    if [ "${failed}" = 0 ]; then
      echo "${total} tests" >>"${STEP_NOTE}"
    else
      echo "${failed} of ${total} tests failed" >>"${STEP_NOTE}"
    fi
  fi
  if [ "${status}" -ne 0 ]; then
    # The failed tests with their output, and the verdict: every line but
    # the starts and the passes.
    local shown
    shown=$(grep -Ev '^ +Start +[0-9]+: |Test +#[0-9]+: .* Passed +[0-9.]+ sec$' "${log}")
    printf '%s\n(whole log: %s)\n' "${shown}" "${log}" >>"${STEP_FAILURES:-/dev/stdout}"
  else
    echo "${verdict} (${log})"
  fi
  return "${status}"
}

# Builds PRESET (configured already) with the build's output in
# build/PRESET/build.log; shows (or hands up) what failed to build.
build_preset() {
  local preset=$1
  shift
  local log="build/${preset}/build.log" status=0
  cmake --build --preset "${preset}" "$@" >"${log}" 2>&1 || status=$?
  if [ "${status}" -ne 0 ]; then
    {
      if grep -q '^FAILED: ' "${log}"; then
        grep -A 40 '^FAILED: ' "${log}" | head -n 120
      else
        tail -n 40 "${log}"
      fi
      echo "(whole log: ${log})"
    } >>"${STEP_FAILURES:-/dev/stdout}"
  fi
  return "${status}"
}
