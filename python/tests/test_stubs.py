"""The stubs inside the package name what the module has."""

import ast
import pathlib

import tallix
import tallix._tallix


def stub_tree():
    path = pathlib.Path(tallix.__file__).with_name("_tallix.pyi")
    return ast.parse(path.read_text())


def public(names):
    return {n for n in names if not n.startswith("_")}


def test_the_package_marks_itself_typed():
    assert pathlib.Path(tallix.__file__).with_name("py.typed").is_file()


def test_the_package_exports_the_whole_module():
    assert set(tallix.__all__) == public(dir(tallix._tallix)) | {"__version__"}
    assert all(getattr(tallix, n) is getattr(tallix._tallix, n) for n in tallix.__all__)


def test_stub_names_the_module():
    tree = stub_tree()
    stubbed = {node.name for node in tree.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert stubbed == public(dir(tallix._tallix))


def test_stub_names_each_class_member():
    for node in stub_tree().body:
        if not isinstance(node, ast.ClassDef) or node.name in ("Error", "EOverflow", "EDivByZero"):
            continue
        members = set()
        for item in node.body:
            if isinstance(item, ast.FunctionDef):
                members.add(item.name)
            elif isinstance(item, ast.AnnAssign):
                members.add(item.target.id)
        assert public(members) == public(dir(getattr(tallix, node.name))), node.name
