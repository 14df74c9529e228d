"""The Python examples of the READMEs give exactly the output they show."""

import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def examples():
    """The ```python blocks of python/README.md, one session through them all,
    and the main README's >>> lines."""
    python_readme = (ROOT / "python" / "README.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", python_readme, re.S)
    yield pytest.param("\n".join(blocks), id="python/README.md")
    yield pytest.param((ROOT / "README.md").read_text(), id="README.md")


@pytest.mark.parametrize("text", examples())
def test_readme_examples(text):
    test = doctest.DocTestParser().get_doctest(text, {}, "README", None, 0)
    assert test.examples
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=print)
    assert runner.failures == 0
