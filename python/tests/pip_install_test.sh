#!/usr/bin/env bash
# Installs the package as the README says, into a fresh virtual environment
# made from the python3 on PATH, with no package index, then imports it from
# there, calculates once and type-checks a user's file against it; then the
# same for the editable install.
#   pip_install_test.sh SOURCE_DIR OUT_DIR MYPY
set -euo pipefail
source_dir=$1
out=$2
mypy=$3

rm -rf "${out}"
mkdir -p "${out}"
python3 -m venv "${out}/venv"
# shellcheck disable=SC1091
. "${out}/venv/bin/activate"
export PIP_NO_INDEX=1 PIP_DISABLE_PIP_VERSION_CHECK=1 PYTHONNOUSERSITE=1
unset PYTHONPATH
(cd "${source_dir}" && python3 -m pip install --no-build-isolation .) >"${out}/pip.log" 2>&1 || {
  cat "${out}/pip.log"
  exit 1
}

cd "${out}"
python3 - <<'PY'
import sys
import tallix

assert tallix.__file__.startswith(sys.prefix), tallix.__file__
assert tallix.evaluate("2*(3+4)^2").text == "98"
print("tallix", tallix.__version__, "from", tallix.__file__)
PY
"${mypy}" --strict --no-incremental --python-executable "${out}/venv/bin/python" \
  "${source_dir}/python/tests/typed_user.py"

# The editable install (`pip install -e .`) into a second venv, built in a
# folder of the test's: the package is the checkout's python/tallix, the
# module the one built there.
deactivate
python3 -m venv "${out}/editable-venv"
# shellcheck disable=SC1091
. "${out}/editable-venv/bin/activate"
(cd "${source_dir}" && python3 -m pip install --no-build-isolation -e . \
  --config-settings "build-dir=${out}/editable-build") >"${out}/pip-editable.log" 2>&1 || {
  cat "${out}/pip-editable.log"
  exit 1
}
SOURCE_DIR=${source_dir} python3 - <<'PY'
import os
import tallix

source = os.path.join(os.environ["SOURCE_DIR"], "python", "tallix", "__init__.py")
assert os.path.realpath(tallix.__file__) == os.path.realpath(source), tallix.__file__
assert tallix.evaluate("A*2", A=49).text == "98"
print("editable tallix from", os.path.realpath(tallix.__file__))
PY
"${mypy}" --strict --no-incremental --python-executable "${out}/editable-venv/bin/python" \
  "${source_dir}/python/tests/typed_user.py"
