#!/usr/bin/env python3
"""Writes the harbour city of the level scene: scenes/level/world.json (the shared map: decks on
pillars, canals, the basin, beaches, buildings with their foundations, the reef, the checker and the
sky switches) and scenes/level/LEVEL/place.json (each level's own place). docs/levels.md explains
the layout. Every solid piece is a cube drawn at the size of its box collider.
Usage: scripts/make-world.py   (rewrites the files, then lays them out with format-scene.py)"""
import json
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL = os.path.join(ROOT, "scenes", "level")

DECK_TOP = 61.0
DECK_THICKNESS = 0.6
SEA_FLOOR = 30.0
BUILDING_LAYER = 11
RAYLESS_LAYER = 2  # "IgnoreRays": volumes that rays and the walkers' ground tests must not see

WOOD = [0.55, 0.45, 0.35, 1]
DARK_WOOD = [0.33, 0.26, 0.2, 1]
CONCRETE = [0.3, 0.3, 0.32, 1]
SAND = [0.86, 0.78, 0.55, 1]
ROCK = [0.38, 0.36, 0.33, 1]


# The shipped models (assets/models, scripts/make-models.py) shown by the boxes of these names; each
# fills its unit cube, so it keeps the box's size. Without its file a box is drawn as a box.
MODELS = {"Post": "pillar.gltf", "Container": "container.gltf", "FerryHull": "hull.gltf",
          "ShipHull": "hull.gltf", "Buoy": "buoy.gltf", "ReefRock": "rock.gltf", "CraneLeg": "pillar.gltf",
          "Mast": "pillar.gltf", "ShipMast": "pillar.gltf"}


def box(oid, name, centre, size, color, rotation=None, tag=None, layer=None, solid=True, model=None):
    """A cube at the size of its box (and its box collider when solid)."""
    obj = {"id": oid, "name": name}
    if tag:
        obj["tag"] = tag
    if layer is not None:
        obj["layer"] = layer
    obj["position"] = [round(v, 3) for v in centre]
    if rotation:
        obj["rotation"] = rotation
    obj["scale"] = [round(v, 3) for v in size]
    components = [{"type": "BoxCollider"}] if solid else []
    components.append({"type": "MeshRenderer", "mesh": "cube", "color": color})
    if model or name in MODELS:
        components[-1]["model"] = model or MODELS[name]
    obj["components"] = components
    return obj


def span(x0, x1, z0, z1):
    """Centre and size in x-z of a rectangle."""
    return (x0 + x1) / 2, (z0 + z1) / 2, x1 - x0, z1 - z0


def deck(prefix, name, x0, x1, z0, z1, color=WOOD, top=DECK_TOP, pillar_step=20.0):
    """A deck slab with its top at `top` and square posts down to the sea floor along its edges."""
    cx, cz, sx, sz = span(x0, x1, z0, z1)
    bottom = top - DECK_THICKNESS
    parts = [box(f"{prefix}", name, [cx, top - DECK_THICKNESS / 2, cz], [sx, DECK_THICKNESS, sz], color)]
    posts = set()
    for x0e, x1e, zs in ((x0, x1, (z0 + 0.5, z1 - 0.5)),):
        count = max(1, round((x1e - x0e) / pillar_step))
        for i in range(count + 1):
            x = x0 + 0.5 + (x1 - x0 - 1) * i / count
            for z in zs:
                posts.add((round(x, 2), round(z, 2)))
    count = max(1, round((z1 - z0) / pillar_step))
    for i in range(count + 1):
        z = z0 + 0.5 + (z1 - z0 - 1) * i / count
        for x in (x0 + 0.5, x1 - 0.5):
            posts.add((round(x, 2), round(z, 2)))
    height = bottom - SEA_FLOOR
    for i, (x, z) in enumerate(sorted(posts)):
        parts.append(box(f"{prefix}.post{i}", "Post", [x, SEA_FLOOR + height / 2, z], [1, height, 1], DARK_WOOD))
    return parts


def building(prefix, name, cx, cz, sx, sz, height, color, top=DECK_TOP):
    """A building standing on the deck and its foundation from the sea floor to the deck's underside."""
    foot = top - DECK_THICKNESS - SEA_FLOOR
    return [
        box(prefix, name, [cx, top + height / 2, cz], [sx, height, sz], color, tag="Building",
            layer=BUILDING_LAYER, model="building.gltf"),
        box(prefix + ".foundation", name + "Foundation", [cx, SEA_FLOOR + foot / 2, cz], [sx, foot, sz],
            CONCRETE, tag="Building", layer=BUILDING_LAYER),
    ]


def slope(oid, name, x0, x1, z_high, z_low, y_high, y_low, color=SAND):
    """A beach: a slab whose top runs from (z_high, y_high) down to (z_low, y_low), across x0..x1."""
    run = z_low - z_high
    drop = y_high - y_low
    length = math.hypot(run, drop)
    # Positive pitch turns the slab's forward (+z) end down; the low end decides the sign.
    pitch = math.degrees(math.atan2(drop, abs(run))) * (1 if run > 0 else -1)
    mid_z = (z_high + z_low) / 2
    mid_y = (y_high + y_low) / 2
    up = (0.0, math.cos(math.radians(pitch)), math.sin(math.radians(pitch)))
    thickness = 1.0
    centre = [(x0 + x1) / 2, mid_y - up[1] * thickness / 2, mid_z - up[2] * thickness / 2]
    return box(oid, name, centre, [x1 - x0, thickness, length], color, rotation=[round(pitch, 3), 0, 0])


def world_objects():
    city = []
    # The quays and piers of the city, decks at 61 with the sea under them.
    city += deck("world.deck.quaywest", "QuayWest", 940, 1005, 940, 1010)
    city += deck("world.deck.quayeast", "QuayEast", 1020, 1160, 940, 1010)
    city += deck("world.deck.bridge.canal", "CanalBridge", 1005, 1020, 974, 982, color=DARK_WOOD, pillar_step=8)
    city += deck("world.deck.pierwest", "PierWest", 940, 1000, 1010, 1040)
    city += deck("world.deck.piereast", "PierEast", 1030, 1160, 1010, 1040)
    city += deck("world.deck.northwest", "NorthWest", 940, 1060, 1040, 1160)
    city += deck("world.deck.northeast", "NorthEast", 1072, 1160, 1040, 1160)
    city += deck("world.deck.bridge.north", "NorthBridge", 1060, 1072, 1094, 1102, color=DARK_WOOD, pillar_step=6)
    city += deck("world.deck.bridge.south", "SouthBridge", 1060, 1072, 1058, 1066, color=DARK_WOOD, pillar_step=6)
    # Sloping beaches: where the fish swims up and the person can stand above the water again.
    city.append(slope("world.beach.south", "BeachSouth", 950, 990, 940, 880, DECK_TOP, 34))
    city.append(slope("world.beach.north", "BeachNorth", 960, 1000, 1160, 1220, DECK_TOP, 34))
    city.append(slope("world.beach.basin", "BeachBasin", 1000, 1030, 1040, 1031, DECK_TOP, 57.5))
    # Buildings of several heights, each with its foundation down to the sea floor.
    city += building("world.building.warehouse", "Warehouse", 1080, 980, 20, 20, 20, [0.7, 0.3, 0.25, 1])
    city += building("world.building.tower", "Tower", 1120, 1100, 16, 16, 40, [0.6, 0.65, 0.7, 1])
    city += building("world.building.shed", "Shed", 970, 1120, 12, 12, 10, [0.4, 0.55, 0.35, 1])
    city += building("world.building.market", "FishMarket", 980, 955, 24, 16, 12, [0.85, 0.75, 0.55, 1])
    city += building("world.building.cranehouse", "CraneHouse", 1142, 988, 12, 12, 18, [0.9, 0.55, 0.15, 1])
    city += building("world.building.apartments", "Apartments", 952, 1148, 20, 16, 30, [0.75, 0.68, 0.62, 1])
    city += building("world.building.townhall", "TownHall", 962, 1062, 22, 16, 24, [0.65, 0.6, 0.75, 1])
    city += building("world.building.lighthouse", "Lighthouse", 1150, 1150, 8, 8, 34, [0.95, 0.95, 0.92, 1])
    city += building("world.building.storehouse", "Storehouse", 955, 1025, 10, 14, 8, [0.5, 0.4, 0.55, 1])
    city.append(box("world.building.lighthouse.lamp", "LighthouseLamp", [1150, DECK_TOP + 36, 1150], [6, 4, 6],
                    [1, 0.85, 0.3, 1], tag="Building", layer=BUILDING_LAYER))

    # The reef: a ring of rocks marking the edge of the play area; beyond it lies the open sea.
    reef = []
    low, high = 760, 1240
    n = 0
    for i in range(25):
        t = low + (high - low) * i / 24
        for (x, z) in ((t, low), (t, high), (low, t), (high, t)):
            if i in (0, 24) and (x, z) in {(low, low), (high, high), (low, high), (high, low)} and n % 4:
                continue
            top = 52 + (i * 7 + n * 3) % 11  # some break the surface, most lie just under it
            width = 8 + (i * 5 + n) % 6
            reef.append(box(f"world.reef.rock{n}", "ReefRock", [x, SEA_FLOOR + (top - SEA_FLOOR) / 2, z],
                            [width, top - SEA_FLOOR, width], ROCK))
            n += 1

    water = {"id": 1004, "name": "Water", "layer": RAYLESS_LAYER, "position": [1000, 60, 1000],
             "scale": [600, 1, 600],
             "components": [{"type": "MeshRenderer", "mesh": "plane", "color": [0.1, 0.35, 0.6, 0.7]}]}
    floor = box(1005, "SeaFloor", [1000, SEA_FLOOR - 0.5, 1000], [600, 1, 600], [0.75, 0.7, 0.5, 1])

    # The checker: four boxes over all of the open sea beyond the reef, from the floor to 90.
    edge_in, edge_out = 1250, 1320
    near_in, near_out = 750, 680
    checker_boxes = [
        ((edge_in + edge_out) / 2, 1000, edge_out - edge_in, edge_out - near_out),
        ((near_in + near_out) / 2, 1000, near_in - near_out, edge_out - near_out),
        (1000, (edge_in + edge_out) / 2, edge_in - near_in, edge_out - edge_in),
        (1000, (near_in + near_out) / 2, edge_in - near_in, near_in - near_out),
    ]
    checker = {
        "id": 92, "name": "PlayerChecker", "layer": RAYLESS_LAYER, "position": [1000, 45, 1000],
        "components": [
            {"type": "BoxCollider", "center": [cx - 1000, 0, cz - 1000], "size": [sx, 90, sz], "isTrigger": True,
             "enabled": False}
            for (cx, cz, sx, sz) in checker_boxes
        ] + [{"type": "PlayerChecker", "player": ["#50", "#53", "#52"], "enabled": False}],
    }
    sky = [
        {"id": 93, "name": "UnderWaterSkyBox", "layer": RAYLESS_LAYER, "position": [1000, 61.5, 1000],
         "components": [{"type": "BoxCollider", "size": [600, 3, 600], "isTrigger": True},
                        {"type": "SkyBoxChanger", "SkyBox": "Underwater", "DirLight": "#91", "cam": "#90:Camera",
                         "Bgcolor": [0.05, 0.25, 0.35, 1], "DefaultSkyBox": "#94"}]},
        {"id": 94, "name": "DefaultSkyBox", "active": False, "layer": RAYLESS_LAYER, "position": [1000, 61.5, 1000],
         "components": [{"type": "BoxCollider", "size": [600, 3, 600], "isTrigger": True},
                        {"type": "DefaultSkyBox", "SkyBox": "Day", "DirLight": "#91", "cam": "#90:Camera",
                         "Bgcolor": [0.5, 0.7, 0.9, 1], "UnderWaterSkyBox": "#93"}]},
    ]
    return {"objects": [
        {"id": 91, "name": "DirLight", "rotation": [50, -30, 0], "position": [1000, 200, 1000]},
        {"id": 96, "name": "RenderSettings",
         "components": [{"type": "SceneRenderSettings", "skybox": "Day", "fog": False}]},
        checker,
    ] + sky + [
        {"id": 95, "name": "World", "children": [water, floor] + city + [
            {"id": "world.reef", "name": "Reef", "children": reef}]},
    ]}


def tutorial_place():
    """The basin as the training ground: striped kerbs along its edges, a short training pier reaching
    into it from the east, orange buoys on the water and a striped sign on its north side."""
    parts = []
    yellow, black = [0.98, 0.82, 0.1, 1], [0.1, 0.1, 0.1, 1]
    n = 0
    for (x0, x1, z) in ((1000, 1030, 1010.3), (1000, 1030, 1039.7)):
        for i, x in enumerate(range(x0 + 1, x1, 2)):
            parts.append(box(f"place.tut.kerb{n}", "Kerb", [x + 0.5, DECK_TOP + 0.15, z], [2, 0.3, 0.6],
                             yellow if i % 2 == 0 else black, solid=False))
            n += 1
    for (x, z0, z1) in ((1000.3, 1010, 1040), (1029.7, 1010, 1040)):
        for i, z in enumerate(range(z0 + 1, z1, 2)):
            parts.append(box(f"place.tut.kerb{n}", "Kerb", [x, DECK_TOP + 0.15, z + 0.5], [0.6, 0.3, 2],
                             yellow if i % 2 == 0 else black, solid=False))
            n += 1
    parts += deck("place.tut.pier", "TrainingPier", 1020, 1030, 1014, 1019, color=[0.7, 0.6, 0.45, 1], pillar_step=5)
    for j, x in enumerate((1021, 1024, 1027)):
        parts.append(box(f"place.tut.pier.marker{j}", "Marker", [x, DECK_TOP + 0.6, 1014.3], [0.4, 1.2, 0.4],
                         yellow if j % 2 == 0 else black))
    for i, (x, z) in enumerate(((1006, 1020), (1012, 1030), (1024, 1026), (1008, 1034), (1018, 1036))):
        parts.append(box(f"place.tut.buoy{i}", "Buoy", [x, 60.4, z], [1.2, 1.0, 1.2], [1, 0.35, 0.1, 1], solid=False))
    parts.append(box("place.tut.sign", "TrainingSign", [1015, DECK_TOP + 5, 1041.5], [16, 4, 0.4], yellow,
                     solid=False))
    parts.append(box("place.tut.sign.stripe", "TrainingSignStripe", [1015, DECK_TOP + 5, 1041.2], [16, 1, 0.2],
                     black, solid=False))
    for i, x in enumerate((1008, 1022)):
        parts.append(box(f"place.tut.sign.leg{i}", "SignLeg", [x, DECK_TOP + 1.5, 1041.5], [0.4, 3, 0.4],
                         DARK_WOOD))
    return parts


def harbour_place():
    """The docks: container stacks and a gantry crane on the north-west quarter, the ferry moored at its
    north edge where the story's ferry trigger stands."""
    parts = []
    colors = [[0.75, 0.15, 0.1, 1], [0.1, 0.35, 0.7, 1], [0.15, 0.55, 0.25, 1], [0.9, 0.6, 0.1, 1]]
    n = 0
    # A yard west of the lane the soldiers patrol, in front of the start point.
    for row, z in enumerate((1128, 1135)):
        for col, x in enumerate((985, 1000, 1015)):
            layers = 1 + (row + col) % 3
            for level in range(layers):
                parts.append(box(f"place.harbour.container{n}", "Container",
                                 [x, DECK_TOP + 1.3 + 2.6 * level, z], [12, 2.6, 5.5], colors[(n + row) % 4],
                                 tag="Building", layer=BUILDING_LAYER))
                n += 1
    crane = [0.95, 0.75, 0.1, 1]
    parts.append(box("place.harbour.crane.leg0", "CraneLeg", [1012, DECK_TOP + 11, 1152], [1.5, 22, 1.5], crane))
    parts.append(box("place.harbour.crane.leg1", "CraneLeg", [1048, DECK_TOP + 11, 1152], [1.5, 22, 1.5], crane))
    parts.append(box("place.harbour.crane.beam", "CraneBeam", [1030, DECK_TOP + 22.5, 1164], [37.5, 1.5, 26], crane))
    # The ferry moored at the north-east quarter, reached over a gangway.
    hull = [0.95, 0.95, 0.95, 1]
    # Its deck is flush with the gangway and the quay (61), so the person walks straight on board.
    parts.append(box("place.harbour.ferry.hull", "FerryHull", [1030, DECK_TOP - 3, 1181], [14, 6, 36], hull,
                     tag="Building", layer=BUILDING_LAYER))
    parts.append(box("place.harbour.ferry.stripe", "FerryStripe", [1022.9, DECK_TOP - 0.9, 1181], [0.2, 1, 36],
                     [0.1, 0.3, 0.7, 1], solid=False))
    parts.append(box("place.harbour.ferry.cabin", "FerryCabin", [1030, DECK_TOP + 3, 1186], [10, 6, 18],
                     [0.85, 0.9, 0.95, 1], tag="Building", layer=BUILDING_LAYER))
    parts.append(box("place.harbour.ferry.funnel", "FerryFunnel", [1030, DECK_TOP + 8, 1190], [3, 4, 3],
                     [0.8, 0.2, 0.1, 1], tag="Building", layer=BUILDING_LAYER))
    parts += deck("place.harbour.gangway", "FerryGangway", 1028, 1032, 1160, 1163, color=DARK_WOOD, pillar_step=6)
    return parts


def control_room_place():
    """A walled control room on the north-east quarter, its doorway facing the start point, a mast."""
    grey, glass = [0.42, 0.45, 0.5, 1], [0.3, 0.85, 0.95, 1]
    cx, cz, sx, sz, h = 1118, 1081, 20, 18, 12
    x0, x1, z0, z1 = cx - sx / 2, cx + sx / 2, cz - sz / 2, cz + sz / 2
    t = 1.0
    parts = []

    def wall(oid, name, centre, size, color=grey):
        parts.append(box(oid, name, centre, size, color, tag="Building", layer=BUILDING_LAYER))

    y = DECK_TOP + h / 2
    wall("place.control.wall.north", "WallNorth", [cx, y, z1 - t / 2], [sx, h, t])
    wall("place.control.wall.west", "WallWest", [x0 + t / 2, y, cz], [t, h, sz - 2 * t])
    wall("place.control.wall.east", "WallEast", [x1 - t / 2, y, cz], [t, h, sz - 2 * t])
    door = 5.0
    side = (sx - door) / 2
    wall("place.control.wall.south.left", "WallSouthLeft", [x0 + side / 2, y, z0 + t / 2], [side, h, t])
    wall("place.control.wall.south.right", "WallSouthRight", [x1 - side / 2, y, z0 + t / 2], [side, h, t])
    wall("place.control.lintel", "Lintel", [cx, DECK_TOP + 4 + (h - 4) / 2, z0 + t / 2], [door, h - 4, t])
    wall("place.control.roof", "Roof", [cx, DECK_TOP + h + 0.5, cz], [sx, 1, sz])
    parts.append(box("place.control.windows", "WindowBand", [cx, DECK_TOP + 8.5, z1 + 0.05], [sx - 2, 2.5, 0.2], glass,
                     solid=False))
    parts.append(box("place.control.windows.south", "WindowBandSouth", [cx, DECK_TOP + 8.5, z0 - 0.05],
                     [sx - 2, 2.5, 0.2], glass, solid=False))
    parts.append(box("place.control.desk", "ControlDesk", [cx, DECK_TOP + 0.5, cz + 6], [12, 1, 1.5],
                     [0.2, 0.22, 0.25, 1]))
    parts.append(box("place.control.screens", "Screens", [cx, DECK_TOP + 2, cz + 7.2], [12, 2, 0.2], glass,
                     solid=False))
    for i in range(5):
        color = [0.9, 0.1, 0.1, 1] if i % 2 == 0 else [0.95, 0.95, 0.95, 1]
        parts.append(box(f"place.control.mast{i}", "Mast", [x1 - 3, DECK_TOP + h + 1 + 2 * i + 1, z1 - 3], [1, 2, 1],
                         color, tag="Building", layer=BUILDING_LAYER))
    parts.append(box("place.control.dish", "RadarDish", [x1 - 3, DECK_TOP + h + 12, z1 - 3], [5, 0.5, 2.5],
                     [0.85, 0.85, 0.85, 1], solid=False))
    foot = DECK_TOP - DECK_THICKNESS - SEA_FLOOR
    parts.append(box("place.control.foundation", "ControlRoomFoundation", [cx, SEA_FLOOR + foot / 2, cz], [sx, foot, sz],
                     CONCRETE, tag="Building", layer=BUILDING_LAYER))
    return parts


def ship_place():
    """A freighter moored along the south edge of the east quay, its deck flush with the quay."""
    hull, red, white = [0.15, 0.17, 0.2, 1], [0.6, 0.1, 0.08, 1], [0.92, 0.92, 0.9, 1]
    z, half = 924, 16  # hull z 908-940, touching the quay
    parts = [
        box("place.ship.hull", "ShipHull", [1090, 53, z], [110, 16, 2 * half], hull, tag="Building",
            layer=BUILDING_LAYER),
        box("place.ship.waterline", "ShipWaterline", [1090, 59.5, z - half - 0.1], [110, 1.2, 0.2], red, solid=False),
        box("place.ship.bow", "ShipBow", [1037, 54, z], [6, 14, 20], hull, tag="Building", layer=BUILDING_LAYER),
        box("place.ship.bridge", "ShipBridge", [1128, DECK_TOP + 6, z - 4], [16, 12, 20], white, tag="Building",
            layer=BUILDING_LAYER),
        box("place.ship.funnel", "ShipFunnel", [1112, DECK_TOP + 7, z - 6], [5, 14, 5], red, tag="Building",
            layer=BUILDING_LAYER),
        box("place.ship.mast", "ShipMast", [1048, DECK_TOP + 9, z - 6], [1, 18, 1], white, tag="Building",
            layer=BUILDING_LAYER),
    ]
    for i, x in enumerate((1056, 1073, 1090)):
        parts.append(box(f"place.ship.hatch{i}", "CargoHatch", [x, DECK_TOP + 0.6, z - 6], [12, 1.2, 12], red,
                         tag="Building", layer=BUILDING_LAYER))
    return parts


def write(path, document):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f)
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "format-scene.py"), path], check=True)


def main():
    write(os.path.join(LEVEL, "world.json"), world_objects())
    for folder, build in (("tutorial", tutorial_place), ("harbour", harbour_place),
                          ("control_room", control_room_place), ("ship", ship_place)):
        write(os.path.join(LEVEL, folder, "place.json"), {"objects": build()})


if __name__ == "__main__":
    main()
