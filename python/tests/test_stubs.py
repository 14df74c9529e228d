"""tallix.pyi, installed beside the module, names what the module has."""

import ast
import pathlib

import tallix


def stub_tree():
    path = pathlib.Path(tallix.__file__).with_name("tallix.pyi")
    return ast.parse(path.read_text())


def public(names):
    return {n for n in names if not n.startswith("_")}


def test_stub_names_the_module():
    tree = stub_tree()
    stubbed = {node.name for node in tree.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    assert stubbed == public(dir(tallix))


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
