"""Prints the id of every test in the given end-to-end test files, one a
line (module.Class.method, as `python3 -m unittest ID` takes it), so that
each becomes a test of its own. The files are read, not imported: some ask
the built DLL about itself when they are imported.

  list_tests.py tests/e2e/test_*.py"""
import ast
import os
import sys


def test_ids(path: str) -> list[str]:
    """The ids of the tests a test file defines: every test_ method of a class, its own or one it takes from
    a class of the same file, as unittest finds them."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    module = os.path.splitext(os.path.basename(path))[0]
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}

    def methods(name: str) -> list[str]:
        node = classes[name]
        found = []
        for base in node.bases:
            if isinstance(base, ast.Name) and base.id in classes:
                found += [m for m in methods(base.id) if m not in found]
        for item in node.body:
            if isinstance(item, ast.FunctionDef) and item.name.startswith("test") and item.name not in found:
                found.append(item.name)
        return found

    return [f"{module}.{name}.{method}" for name in classes for method in methods(name)]


if __name__ == "__main__":
    for path in sys.argv[1:]:
        for test in test_ids(path):
            print(test)
