#!/usr/bin/env python3
"""Draws the page's home-screen icons (PNG, deterministic): a sun over the harbour's water, on the
game's deep teal. Usage: make-icons.py OUTPUT-FOLDER"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (192, 512)
TEAL, WATER, SUN, FOAM = (11, 42, 51), (29, 110, 128), (242, 194, 48), (232, 244, 242)


def colour_at(x, y):
    """The icon in unit coordinates (0..1, y down), with a little antialiasing done by the caller."""
    wave = 0.62 + 0.035 * math.sin(x * math.pi * 4.0)
    if y > wave:
        return FOAM if y < wave + 0.03 else WATER
    if math.hypot(x - 0.5, y - 0.42) < 0.2:
        return SUN
    return TEAL


def pixel(size, px, py):
    samples = [colour_at((px + sx / 4 + 0.125) / size, (py + sy / 4 + 0.125) / size) for sx in range(4) for sy in range(4)]
    return bytes(round(sum(c[i] for c in samples) / len(samples)) for i in range(3)) + b"\xff"


def png(size):
    rows = b"".join(b"\x00" + b"".join(pixel(size, x, y) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        target = out / f"icon-{size}.png"
        data = png(size)
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)


if __name__ == "__main__":
    main()
