#!/usr/bin/env python3
"""Writes scene JSON the way the scene files are laid out: anything that fits on one line of 110
characters stays on one line, larger objects and arrays open one entry per line.
Usage: scripts/format-scene.py FILE...  (rewrites each file in place)"""
import json
import sys

WIDTH = 110


def dump(value, indent=0):
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + indent <= WIDTH or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, list):
        items = [pad + dump(v, indent + 2) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k, ensure_ascii=False) + ": " + dump(v, indent + 2)
             for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def main():
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        with open(path, "w", encoding="utf-8") as f:
            f.write(dump(data) + "\n")


if __name__ == "__main__":
    main()
