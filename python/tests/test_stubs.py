"""The stubs inside the package name what the package and the module have."""

import ast
import inspect
import pathlib

import pytest

import tallix
import tallix._tallix


def stub_tree(name):
    path = pathlib.Path(tallix.__file__).with_name(name)
    return ast.parse(path.read_text())


def public(names):
    return {n for n in names if not n.startswith("_")}


def defined(tree):
    """The names a stub defines or re-exports (`import X as X`)."""
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.ImportFrom):
            names |= {a.asname for a in node.names if a.asname == a.name}
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names


# The module's functions that the package wraps, each under its own name
# without the underscore.
WRAPPED = {n for n in dir(tallix._tallix) if n.startswith("_") and not n.startswith("__")}


def test_the_package_marks_itself_typed():
    assert pathlib.Path(tallix.__file__).with_name("py.typed").is_file()


def test_the_package_exports_the_whole_module():
    # compile is tallix.Formula under the name of the Python builtin; Status
    # is the package's own, an IntEnum.
    assert set(tallix.__all__) == public(dir(tallix._tallix)) | {"__version__", "compile",
                                                                 "Status"} | {
        n[1:] for n in WRAPPED
    }
    for name in public(dir(tallix._tallix)):
        assert getattr(tallix, name) is getattr(tallix._tallix, name)


def test_stub_names_the_module():
    assert public(defined(stub_tree("_tallix.pyi"))) == public(dir(tallix._tallix))
    assert WRAPPED <= defined(stub_tree("_tallix.pyi"))


def test_stub_names_the_package():
    assert defined(stub_tree("__init__.pyi")) == set(tallix.__all__) | {"__all__"}


@pytest.mark.parametrize("name", sorted({n[1:] for n in WRAPPED} | {"compile"}))
def test_each_wrapper_has_the_signature_of_its_stub(name):
    stubbed = [
        node for node in stub_tree("__init__.pyi").body
        if isinstance(node, ast.FunctionDef) and node.name == name
    ][0]
    arguments = stubbed.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    if arguments.kwarg:
        names.append(arguments.kwarg.arg)
    assert list(inspect.signature(getattr(tallix, name)).parameters) == names


def test_stub_names_each_class_member():
    for node in stub_tree("_tallix.pyi").body:
        if not isinstance(node, ast.ClassDef) or node.name in ("Error", "EOverflow", "EDivByZero") \
                or node.name.startswith("_"):
            continue
        members = set()
        for item in node.body:
            if isinstance(item, ast.FunctionDef):
                members.add(item.name)
            elif isinstance(item, ast.AnnAssign):
                members.add(item.target.id)
        assert public(members) == public(dir(getattr(tallix, node.name))), node.name
