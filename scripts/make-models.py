#!/usr/bin/env python3
"""Writes the shipped models (assets/models/*.gltf): glTF 2.0 files with their buffer embedded, made of
simple low-poly solids in flat-shaded material colours, so that an artist's export of the same name
can replace any of them.

Each model is built in metres in the game's axes (x right, y up, z forward: the front faces +z) and
then fitted into the box of the built-in mesh of the object that shows it (a unit cube for the world's
boxes, 1 x 2 x 1 for a capsule, ...), because a model is drawn in its object's space: the object's
transform and collider stay as they are and the drawn shape keeps their size. The scene's colour
multiplies the model's, so models that take their colour from the scene are drawn in light colours.
Usage: scripts/make-models.py"""
import base64
import json
import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "models")

# The boxes of the built-in meshes (see src/platform/render/PrimitiveMesh.h): min and max corners.
BOXES = {
    "cube": ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)),
    "sphere": ((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5)),
    "capsule": ((-0.5, -1.0, -0.5), (0.5, 1.0, 0.5)),
    "ellipsoid": ((-0.5, -0.35, -0.75), (0.5, 0.35, 0.75)),
}

SKIN = (0.93, 0.75, 0.6, 1)
DARK = (0.1, 0.1, 0.11, 1)
WHITE = (1, 1, 1, 1)
GLASS = (0.25, 0.4, 0.55, 1)
LIGHT = (0.92, 0.92, 0.92, 1)
MID = (0.7, 0.7, 0.72, 1)


class Shape:
    """Triangles grouped by colour. Each solid's triangles keep its centre, so that their normals are
    turned outwards whatever order their corners were given in."""

    def __init__(self):
        self.parts = {}
        self.centre = None

    def tri(self, a, b, c, color):
        self.parts.setdefault(tuple(color), []).append((a, b, c, self.centre))

    def quad(self, a, b, c, d, color):
        self.tri(a, b, c, color)
        self.tri(a, c, d, color)

    def solid(self, centre):
        self.centre = centre

    def box(self, centre, size, color):
        self.solid(centre)
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        p = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        # Corners indexed by (x, y, z) bits; every face wound clockwise seen from outside (left-handed).
        for face in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
            self.quad(*(p[i] for i in face), color)

    def ring_solid(self, centre, radii_bottom, radii_top, height, color, sides=10, axis="y", caps=True):
        """A prism or frustum with `sides` faces about an axis; radii as (across, across)."""
        self.solid(centre)
        def at(angle, radii, h):
            u, v = radii[0] * math.cos(angle), radii[1] * math.sin(angle)
            if axis == "y":
                return (centre[0] + u, centre[1] + h, centre[2] + v)
            if axis == "z":
                return (centre[0] + u, centre[1] + v, centre[2] + h)
            return (centre[0] + h, centre[1] + u, centre[2] + v)
        lo, hi = -height / 2, height / 2
        for i in range(sides):
            a0, a1 = 2 * math.pi * i / sides, 2 * math.pi * (i + 1) / sides
            b0, b1 = at(a0, radii_bottom, lo), at(a1, radii_bottom, lo)
            t0, t1 = at(a0, radii_top, hi), at(a1, radii_top, hi)
            self.quad(b0, t0, t1, b1, color)
            if caps:
                self.tri(at(0, (0, 0), lo), b0, b1, color)
                self.tri(at(0, (0, 0), hi), t1, t0, color)

    def cylinder(self, centre, radius, height, color, sides=10, axis="y"):
        self.ring_solid(centre, (radius, radius), (radius, radius), height, color, sides, axis)

    def ball(self, centre, radii, color, rings=5, sides=10):
        self.solid(centre)
        def at(i, j):
            phi = math.pi * i / rings
            theta = 2 * math.pi * j / sides
            return (centre[0] + radii[0] * math.sin(phi) * math.cos(theta), centre[1] + radii[1] * math.cos(phi),
                    centre[2] + radii[2] * math.sin(phi) * math.sin(theta))
        for i in range(rings):
            for j in range(sides):
                a, b, c, d = at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)
                if i == 0:
                    self.tri(a, c, d, color)
                elif i == rings - 1:
                    self.tri(a, b, d, color)
                else:
                    self.quad(a, b, c, d, color)

    def bounds(self):
        points = [p for tris in self.parts.values() for t in tris for p in t[:3]]
        return tuple(min(p[k] for p in points) for k in range(3)), tuple(max(p[k] for p in points) for k in range(3))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalised(v):
    length = math.sqrt(sum(x * x for x in v)) or 1.0
    return tuple(x / length for x in v)


def write_gltf(name, shape, design, fit):
    """Fits the shape's design box (its collider's, in metres; the shape's own bounds when None) into
    the box of the built-in mesh `fit` and writes it; the game's x is glTF's -x."""
    (lo, hi), (blo, bhi) = design or shape.bounds(), BOXES[fit]
    scale = tuple((bhi[k] - blo[k]) / ((hi[k] - lo[k]) or 1.0) for k in range(3))

    def place(p):
        q = tuple(blo[k] + (p[k] - lo[k]) * scale[k] for k in range(3))
        return (-q[0], q[1], q[2])

    blob = bytearray()
    accessors, views, meshes_primitives, materials = [], [], [], []
    for color, tris in shape.parts.items():
        positions, normals = [], []
        for a, b, c, centre in tris:
            a, b, c = place(a), place(b), place(c)
            n = cross(sub(b, a), sub(c, a))
            if max(abs(x) for x in n) < 1e-12:
                continue
            n = normalised(n)
            middle = tuple((a[k] + b[k] + c[k]) / 3 for k in range(3))
            if centre is not None and sum(n[k] * (middle[k] - place(centre)[k]) for k in range(3)) < 0:
                # Counter-clockwise seen from outside: glTF's front faces.
                b, c, n = c, b, tuple(-x for x in n)
            for p in (a, b, c):
                positions.append(p)
                normals.append(n)
        if not positions:
            continue
        first_view = len(views)
        for data in (positions, normals):
            offset = len(blob)
            for p in data:
                blob += struct.pack("<3f", *p)
            views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(blob) - offset, "target": 34962})
        mins = [min(p[k] for p in positions) for k in range(3)]
        maxs = [max(p[k] for p in positions) for k in range(3)]
        accessors.append({"bufferView": first_view, "componentType": 5126, "count": len(positions), "type": "VEC3",
                          "min": mins, "max": maxs})
        accessors.append({"bufferView": first_view + 1, "componentType": 5126, "count": len(normals),
                          "type": "VEC3"})
        materials.append({"pbrMetallicRoughness": {"baseColorFactor": list(color), "metallicFactor": 0.0,
                                                   "roughnessFactor": 0.9}})
        meshes_primitives.append({"attributes": {"POSITION": len(accessors) - 2, "NORMAL": len(accessors) - 1},
                                  "material": len(materials) - 1, "mode": 4})
    doc = {
        "asset": {"version": "2.0", "generator": "scripts/make-models.py"},
        "scene": 0, "scenes": [{"nodes": [0]}],
        "nodes": [{"name": name, "mesh": 0}],
        "meshes": [{"name": name, "primitives": meshes_primitives}],
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(blob),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode()}],
    }
    with open(os.path.join(OUT, name + ".gltf"), "w", encoding="utf-8") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")


# --- the hero's forms ---

def person():
    s = Shape()  # 0.8 x 1.8 x 0.8, feet at 0
    for x in (-0.12, 0.12):
        s.box((x, 0.42, 0), (0.18, 0.84, 0.24), (0.2, 0.3, 0.55, 1))  # legs
        s.box((x, 0.05, 0.04), (0.2, 0.1, 0.32), DARK)  # shoes
    s.box((0, 1.12, 0), (0.5, 0.6, 0.3), (0.95, 0.5, 0.15, 1))  # jacket
    for x in (-0.32, 0.32):
        s.box((x, 1.1, 0), (0.14, 0.58, 0.18), (0.9, 0.45, 0.12, 1))  # arms
        s.box((x, 0.76, 0), (0.12, 0.12, 0.14), SKIN)  # hands
    s.box((0, 1.45, 0), (0.16, 0.08, 0.16), SKIN)  # neck
    s.ball((0, 1.62, 0), (0.17, 0.18, 0.17), SKIN)
    s.ball((0, 1.68, -0.02), (0.18, 0.12, 0.18), (0.3, 0.18, 0.1, 1), rings=3)  # hair
    s.box((0, 1.64, 0.16), (0.2, 0.04, 0.03), DARK)  # eyes
    s.box((0, 1.15, -0.2), (0.36, 0.44, 0.12), (0.25, 0.35, 0.2, 1))  # pack
    return s


def fish():
    s = Shape()  # body along z, nose at +z
    orange, pale = (1.0, 0.55, 0.15, 1), (1.0, 0.85, 0.6, 1)
    s.ball((0, 0, 0.1), (0.5, 0.35, 0.65), orange, rings=6, sides=12)
    s.ball((0, -0.08, 0.15), (0.4, 0.22, 0.55), pale, rings=4)
    s.ring_solid((0, 0, -0.62), (0.05, 0.05), (0.02, 0.3), 0.25, orange, sides=4, axis="z")  # tail stem
    s.solid(None)
    s.tri((0, 0.3, 0.25), (0, 0.0, -0.3), (0, 0.34, -0.25), orange)  # back fin
    s.tri((0, 0.34, -0.25), (0, 0.0, -0.3), (0, 0.3, 0.25), orange)
    for x in (-0.3, 0.3):
        s.ball((x * 0.9, 0.08, 0.5), (0.07, 0.07, 0.05), DARK, rings=3, sides=6)  # eyes
        s.solid(None)
        s.tri((x * 1.4, -0.15, 0.2), (x, -0.1, 0.35), (x, -0.1, 0.05), pale)  # side fins
    return s


def bee():
    s = Shape()
    yellow, black = (1.0, 0.82, 0.1, 1), (0.12, 0.1, 0.08, 1)
    s.ball((0, 0, -0.2), (0.45, 0.33, 0.5), yellow, rings=6, sides=12)
    for z in (-0.05, -0.35):
        s.ring_solid((0, 0, z), (0.47, 0.35), (0.47, 0.35), 0.1, black, sides=12, axis="z", caps=False)
    s.ring_solid((0, 0, -0.68), (0.12, 0.1), (0.0, 0.0), 0.1, black, sides=6, axis="z")  # sting
    s.ball((0, 0.05, 0.45), (0.28, 0.26, 0.28), black)  # head
    for x in (-0.12, 0.12):
        s.ball((x, 0.12, 0.68), (0.07, 0.07, 0.05), WHITE, rings=3, sides=6)
        s.box((x * 1.3, 0.25, 0.62), (0.03, 0.18, 0.03), black)  # feelers
    return s


# --- enemies: each fills its collider's box ---

def soldier():
    s = Shape()  # 0.9 x 1.6 x 0.9
    olive, dark_olive = (0.55, 0.62, 0.4, 1), (0.35, 0.42, 0.25, 1)
    for x in (-0.14, 0.14):
        s.box((x, 0.35, 0), (0.2, 0.7, 0.26), dark_olive)
        s.box((x, 0.04, 0.04), (0.22, 0.08, 0.34), DARK)
    s.box((0, 0.98, 0), (0.56, 0.58, 0.34), olive)
    for x in (-0.36, 0.36):
        s.box((x, 0.98, 0.05), (0.15, 0.55, 0.18), olive)
    s.ball((0, 1.38, 0), (0.17, 0.18, 0.17), SKIN)
    s.ball((0, 1.46, 0), (0.22, 0.14, 0.24), dark_olive, rings=3)  # helmet
    s.box((0, 1.05, -0.25), (0.42, 0.5, 0.18), (0.45, 0.38, 0.25, 1))  # pack
    s.box((0.3, 0.95, 0.2), (0.08, 0.1, 0.45), DARK)  # rifle
    return s


def gunner():
    s = Shape()  # a walking robot, 1.2 x 2.2 x 1
    steel, dark = (0.75, 0.78, 0.82, 1), (0.35, 0.37, 0.4, 1)
    for x in (-0.3, 0.3):
        s.box((x, 0.45, 0), (0.28, 0.9, 0.4), dark)
        s.box((x, 0.06, 0.08), (0.34, 0.12, 0.6), DARK)
    s.box((0, 1.3, 0), (1.0, 0.85, 0.75), steel)
    s.box((0, 1.3, 0.39), (0.6, 0.4, 0.04), dark)  # chest plate
    for x in (-0.52, 0.52):
        s.box((x, 1.35, 0), (0.14, 0.7, 0.3), dark)
    s.box((0, 1.95, 0), (0.55, 0.42, 0.55), steel)
    s.box((0, 2.0, 0.28), (0.4, 0.1, 0.02), (0.9, 0.2, 0.1, 1))  # visor slit
    return s


def turret():
    s = Shape()  # 2 x 3 x 2: base, body, dome; the scene colours it by kind
    s.cylinder((0, 0.3, 0), 1.0, 0.6, MID, sides=12)
    s.cylinder((0, 0.75, 0), 0.55, 0.3, DARK, sides=10)
    s.box((0, 1.7, 0), (1.5, 1.3, 1.5), LIGHT)
    s.box((0, 1.7, 0.76), (1.1, 0.5, 0.02), DARK)
    s.ball((0, 2.45, 0), (0.65, 0.55, 0.65), LIGHT, rings=3)
    return s


def flyer():
    s = Shape()  # a drone filling its sphere's box, 2.2 across
    red, dark_red = (0.85, 0.2, 0.18, 1), (0.45, 0.1, 0.1, 1)
    s.ball((0, 0, 0), (0.7, 0.45, 0.8), red, rings=5, sides=12)
    for x, z in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        s.box((x * 0.55, 0.1, z * 0.55), (0.8, 0.1, 0.12), dark_red)
        s.cylinder((x * 0.85, 0.2, z * 0.85), 0.22, 0.08, DARK, sides=8)
    s.ball((0, -0.2, 0.7), (0.18, 0.18, 0.18), DARK, rings=3, sides=8)  # camera
    s.box((0, -0.6, 0), (0.4, 0.25, 0.4), dark_red)
    return s


def roamer():
    s = Shape()  # a hovering saucer in its sphere's box, 1.8 across
    purple, dark = (0.6, 0.35, 0.75, 1), (0.3, 0.15, 0.4, 1)
    s.ring_solid((0, -0.1, 0), (0.9, 0.9), (0.6, 0.6), 0.35, purple, sides=14)
    s.ring_solid((0, -0.4, 0), (0.4, 0.4), (0.9, 0.9), 0.25, dark, sides=14)
    s.ball((0, 0.25, 0), (0.45, 0.4, 0.5), GLASS, rings=4)
    return s


def still_gunner():
    s = Shape()  # a gun nest behind a shield, 1.8 x 2.2 x 1.8
    sand, dark = (0.75, 0.65, 0.45, 1), (0.4, 0.33, 0.22, 1)
    s.cylinder((0, 0.3, 0), 0.9, 0.6, sand, sides=12)
    s.box((0, 0.95, 0.75), (1.6, 1.1, 0.25), dark)
    s.box((0, 1.2, 0), (0.5, 0.6, 0.5), (0.45, 0.5, 0.35, 1))
    s.ball((0, 1.6, 0), (0.3, 0.3, 0.3), (0.45, 0.5, 0.35, 1), rings=3)
    return s


def walker():
    s = Shape()  # a crab on the sea floor, 1.8 x 1.2 x 1.8
    shell, dark = (0.85, 0.4, 0.25, 1), (0.5, 0.2, 0.12, 1)
    s.ball((0, 0.15, 0), (0.75, 0.35, 0.6), shell, rings=4, sides=12)
    for x in (-1, 1):
        for z in (-0.4, 0.0, 0.4):
            s.box((x * 0.65, -0.2, z), (0.4, 0.1, 0.1), dark)
            s.box((x * 0.82, -0.4, z), (0.08, 0.4, 0.08), dark)
        s.ball((x * 0.45, 0.05, 0.75), (0.22, 0.12, 0.16), shell, rings=3, sides=8)  # claws
    s.box((0, 0.45, 0.45), (0.4, 0.12, 0.1), DARK)
    return s


# --- the world's boxes (unit cubes scaled to their colliders) ---

def building():
    s = Shape()
    s.box((0, -0.02, 0), (0.99, 0.96, 0.99), LIGHT)
    s.box((0, 0.48, 0), (1, 0.04, 1), MID)  # roof rim
    for y in (-0.3, -0.1, 0.1, 0.3):
        for axis in range(4):
            # Window bands on every side, just proud of the wall.
            if axis < 2:
                s.box((0, y, (axis * 2 - 1) * 0.4955), (0.86, 0.07, 0.008), GLASS)
            else:
                s.box(((axis * 2 - 5) * 0.4955, y, 0), (0.008, 0.07, 0.86), GLASS)
    return s


def pillar():
    s = Shape()
    s.cylinder((0, 0, 0), 0.42, 1.0, LIGHT, sides=8)
    s.box((0, 0.48, 0), (1, 0.04, 1), MID)
    s.box((0, -0.48, 0), (1, 0.04, 1), MID)
    return s


def hull():
    """A ship's or ferry's hull: narrowing to the keel, with a rim along the deck."""
    s = Shape()
    s.ring_solid((0, 0.05, 0), (0.35, 0.4), (0.5, 0.5), 0.9, LIGHT, sides=4, caps=True)
    s.box((0, 0.47, 0), (1, 0.06, 1), MID)
    return s


def boat():
    s = Shape()  # a patrol boat in its ellipsoid's box, bow at +z
    s.ring_solid((0, -0.1, 0), (0.38, 0.6), (0.5, 0.75), 0.3, LIGHT, sides=6, caps=True)
    s.box((0, 0.15, -0.3), (0.5, 0.3, 0.6), MID)
    s.box((0, 0.2, -0.02), (0.4, 0.12, 0.02), GLASS)
    return s


def car():
    s = Shape()  # 2 x 1.4 x 4 in its box, front at +z
    s.box((0, 0.45, 0), (1.9, 0.5, 3.9), LIGHT)
    s.box((0, 0.9, -0.2), (1.7, 0.5, 2.0), LIGHT)
    s.box((0, 0.9, 0.81), (1.5, 0.36, 0.02), GLASS)
    s.box((0, 0.9, -1.21), (1.5, 0.36, 0.02), GLASS)
    for x in (-0.86, 0.86):
        s.box((x * 1.01, 0.9, -0.2), (0.02, 0.36, 1.7), GLASS)
        for z in (-1.25, 1.25):
            s.cylinder((x, 0.3, z), 0.3, 0.28, DARK, sides=10, axis="x")
    return s


def container():
    s = Shape()  # a shipping container: ribbed sides and doors at -z
    s.box((0, 0, 0), (0.96, 0.96, 0.98), LIGHT)
    for i in range(9):
        z = -0.4 + i * 0.1
        for x in (-0.49, 0.49):
            s.box((x, 0, z), (0.02, 0.92, 0.03), MID)
    s.box((0, 0.49, 0), (1, 0.02, 1), MID)
    s.box((0, -0.49, 0), (1, 0.02, 1), MID)
    for x in (-0.2, 0.2):
        s.box((x, 0, -0.495), (0.03, 0.9, 0.01), DARK)
    return s


def buoy():
    s = Shape()
    s.ring_solid((0, -0.25, 0), (0.35, 0.35), (0.5, 0.5), 0.5, LIGHT, sides=10)
    s.ring_solid((0, 0.2, 0), (0.3, 0.3), (0.12, 0.12), 0.4, WHITE, sides=8)
    s.ball((0, 0.43, 0), (0.1, 0.06, 0.1), (1, 0.9, 0.3, 1), rings=3, sides=6)
    return s


def rock():
    s = Shape()  # an uneven lump filling its box
    s.ball((0, 0, 0), (0.5, 0.5, 0.5), LIGHT, rings=4, sides=7)
    s.ball((0.15, 0.2, -0.1), (0.3, 0.3, 0.3), MID, rings=3, sides=6)
    s.ball((-0.2, -0.1, 0.2), (0.28, 0.35, 0.28), MID, rings=3, sides=5)
    return s


def fireball():
    s = Shape()  # a burst of flame: a bright core in lumps of fire
    s.ball((0, 0, 0), (0.36, 0.36, 0.36), (1, 0.95, 0.6, 1), rings=5, sides=10)
    for x, y, z in ((0.2, 0.15, 0.1), (-0.22, 0.1, -0.12), (0.05, -0.2, 0.2), (-0.1, 0.25, -0.2), (0.15, -0.1, -0.25)):
        s.ball((x, y, z), (0.25, 0.25, 0.25), (1, 0.6, 0.15, 1), rings=4, sides=7)
    return s


def wall():
    s = Shape()  # a panelled wall: a light face with darker ribs and a skirting band
    s.box((0, 0, 0), (0.98, 0.98, 0.9), LIGHT)
    for i in range(5):
        x = -0.4 + i * 0.2
        s.box((x, 0, 0), (0.03, 1, 1), MID)
    s.box((0, -0.46, 0), (1, 0.08, 1), DARK)
    s.box((0, 0.47, 0), (1, 0.06, 1), MID)
    return s


def superstructure():
    s = Shape()  # a ship's bridge house: decks stepping back, a band of windows, a wing each side
    s.box((0, -0.25, 0), (1, 0.5, 1), LIGHT)
    s.box((0, 0.2, -0.1), (0.9, 0.4, 0.8), LIGHT)
    s.box((0, 0.25, 0.302), (0.86, 0.12, 0.01), GLASS)
    for x in (-0.451, 0.451):
        s.box((x, 0.25, -0.1), (0.01, 0.12, 0.7), GLASS)
    s.box((0, -0.1, 0.501), (0.9, 0.08, 0.01), GLASS)
    s.box((0, 0.45, -0.1), (1, 0.1, 0.9), MID)  # the bridge's roof and wings
    return s


def raider():
    s = Shape()  # an armoured raider: a wedge hull, a cab and a roll bar (its tyres turn on their own)
    s.ring_solid((0, 0.55, 0), (1.4, 2.1), (1.2, 2.0), 0.7, LIGHT, sides=4)
    s.box((0, 1.1, -0.5), (1.9, 0.6, 1.6), MID)
    s.box((0, 1.15, 0.31), (1.7, 0.4, 0.02), GLASS)
    s.box((0, 1.5, -1.2), (2.0, 0.08, 0.08), DARK)
    for x in (-0.95, 0.95):
        s.box((x, 1.3, -1.2), (0.08, 0.5, 0.08), DARK)
    return s


def around(width, height, depth, bottom=None):
    """A design box: centred in x and z, from `bottom` up (centred in y when None)."""
    y0 = -height / 2 if bottom is None else bottom
    return (-width / 2, y0, -depth / 2), (width / 2, y0 + height, depth / 2)


# Each model: how it is built, the box it was designed in (its object's collider, in metres) and the
# built-in mesh whose box it fills. The body part of each enemy is set to its collider's box
# (scripts/make-enemies.py).
MODELS = {
    "person": (person, around(0.8, 1.8, 0.8, 0), "capsule"),
    "fish": (fish, around(1.0, 0.7, 1.5), "ellipsoid"),
    "bee": (bee, around(1.0, 0.7, 1.5), "ellipsoid"),
    "soldier": (soldier, around(0.9, 1.6, 0.9, 0), "cube"),
    "gunner": (gunner, around(1.2, 2.2, 1.0, 0), "cube"),
    "turret": (turret, around(2, 3, 2, 0), "cube"),
    "flyer": (flyer, around(2.2, 2.2, 2.2), "cube"),
    "roamer": (roamer, around(1.8, 1.8, 1.8), "cube"),
    "stillgunner": (still_gunner, around(1.8, 2.2, 1.8, 0), "cube"),
    "walker": (walker, around(1.8, 1.2, 1.8), "cube"),
    "building": (building, around(1, 1, 1), "cube"),
    "pillar": (pillar, around(1, 1, 1), "cube"),
    "hull": (hull, around(1, 1, 1), "cube"),
    "boat": (boat, around(1.0, 0.7, 1.5), "ellipsoid"),
    "car": (car, around(2, 1.4, 4, 0), "cube"),
    "container": (container, around(1, 1, 1), "cube"),
    "buoy": (buoy, around(1, 1, 1), "cube"),
    "rock": (rock, around(1, 1, 1), "cube"),
    "fireball": (fireball, None, "sphere"),
    "wall": (wall, around(1, 1, 1), "cube"),
    "superstructure": (superstructure, around(1, 1, 1), "cube"),
    "raider": (raider, around(3, 1.8, 4.4, 0), "cube"),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (build, design, fit) in MODELS.items():
        write_gltf(name, build(), design, fit)


if __name__ == "__main__":
    main()
