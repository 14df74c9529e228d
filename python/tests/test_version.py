"""The module's version is the project's, which the wheel's metadata also gives."""

import pathlib
import re
import sys

import tallix

_ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_version_is_the_projects():
    sys.path.insert(0, str(_ROOT / "python" / "build_backend"))
    try:
        import tallix_build
    finally:
        sys.path.pop(0)
    assert re.fullmatch(r"\d+\.\d+\.\d+", tallix.__version__)
    assert tallix.__version__ == tallix_build._version()
