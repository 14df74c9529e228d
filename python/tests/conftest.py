"""Shared helpers: the rows of the C++ Calculate tables."""

import json
import os
import pathlib

import pytest


def load_rows():
    """Reads the rows that tallix_table_dump wrote, texts as bytes."""
    path = os.environ.get("TALLIX_CALCULATE_TABLES")
    if not path:
        pytest.exit("TALLIX_CALCULATE_TABLES is not set (run the tests through ctest)", 2)
    rows = json.loads(pathlib.Path(path).read_text())
    for row in rows:
        for key in ("expression", "value", "exception"):
            row[key] = bytes.fromhex(row[key])
        for key in ("events", "before"):
            row[key] = [bytes.fromhex(t) for t in row[key]]
        if row["after"] is not None:
            row["after"] = bytes.fromhex(row["after"])
        if row["last_error"] is not None:
            row["last_error"] = (row["last_error"][0], bytes.fromhex(row["last_error"][1]))
        row["variables"] = {
            bytes.fromhex(k): bytes.fromhex(v) for k, v in row["variables"].items()
        }
    return rows
