#!/usr/bin/env python3
"""abi-layout.py BASELINE NEW: the layout promise of the library's own classes, read from two
abidw files and compared exactly, whatever a suppression file lets abidiff leave out.

For every class of the baseline at namespace scope, global or zolista's: its size, the offset of each
data member, and its virtual table (each slot's function, by mangled name) must be the same in
NEW; NEW may have a data member more only in bytes no member of the baseline held (padding).
Prints each difference; exit status 1 when there is one.
"""
import sys
import xml.etree.ElementTree as ET


def own_classes(node, prefix=""):
    """The classes defined at namespace scope in the global namespace and in zolista."""
    for child in node:
        if child.tag == "namespace-decl" and not prefix and child.get("name") == "zolista":
            yield from own_classes(child, "zolista::")
        elif child.tag == "abi-instr":
            yield from own_classes(child, prefix)
        elif child.tag == "class-decl":
            yield prefix + child.get("name", ""), child


def layouts(path):
    classes = {}
    for name, decl in own_classes(ET.parse(path).getroot()):
        if decl.get("is-declaration-only") == "yes" or decl.get("size-in-bits") is None:
            continue
        if "<" in name or name in classes:
            continue
        members, vtable = {}, {}
        for child in decl:
            if child.tag == "data-member":
                var = child.find("var-decl")
                if var is not None and child.get("static") != "yes":
                    members[var.get("name")] = child.get("layout-offset-in-bits")
            elif child.tag == "member-function" and child.get("vtable-offset") is not None:
                fn = child.find("function-decl")
                vtable.setdefault(child.get("vtable-offset"), set()).add(
                    fn.get("mangled-name") or fn.get("name"))
        classes[name] = (decl.get("size-in-bits"), members, vtable)
    return classes


def main(baseline, new):
    old, now = layouts(baseline), layouts(new)
    problems = []
    for name, (size, members, vtable) in sorted(old.items()):
        if name not in now:
            problems.append(f"{name}: no longer defined")
            continue
        size2, members2, vtable2 = now[name]
        if size != size2:
            problems.append(f"{name}: size {size} -> {size2} bits")
        # A member may be added only where no member was: with the size and every offset kept,
        # it lies in padding (CStrList::m_textsInNode), which moves nothing a host sees.
        for offset in sorted(set(members.values()) - set(members2.values()), key=int):
            problems.append(f"{name}: no data member at bit {offset} any more")
        for member, offset in members.items():
            if member in members2 and members2[member] != offset:
                problems.append(f"{name}::{member}: offset {offset} -> {members2[member]} bits")
        if vtable != vtable2:
            problems.append(f"{name}: virtual table {sorted(vtable.items())} -> {sorted(vtable2.items())}")
    for p in problems:
        print("abi-layout:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
