"""The Python examples of the documents give exactly the output they show."""

import doctest
import pathlib
import re

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


def examples():
    """The ```python blocks of python/README.md, one session through them all,
    and the >>> lines of the main README and of docs/python-and-web.md."""
    python_readme = (ROOT / "python" / "README.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", python_readme, re.S)
    yield pytest.param("\n".join(blocks), id="python/README.md")
    for document in ("README.md", "docs/python-and-web.md"):
        yield pytest.param((ROOT / document).read_text(), id=document)


@pytest.mark.parametrize("text", examples())
def test_readme_examples(text):
    test = doctest.DocTestParser().get_doctest(text, {}, "README", None, 0)
    assert test.examples
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    runner.run(test, out=print)
    assert runner.failures == 0
