#!/usr/bin/env python3
"""Writes the enemy templates (templates/Enemy*.json) and each level's enemies
(scenes/level/*/enemies.json) from one description, so that a kind looks and fights the same
wherever it stands. Run it after changing a kind or a placement; the files it writes are the
scene data the game loads.

Every enemy is one object tagged "Enemy" on the "Enemy" layer with its collider on that object (the
hero's rays and lock-on report that object), Health, and these children: 0 the body (the kind's whole model,
filling the collider's box), 1 a second part (hidden where the model shows it), 2 the part Targeting tints red when selected (white otherwise), 3 the gun (a Weapon with a
Muzzle child) where the kind has one, and last an inactive 3D text, the lock-on marker.
Usage: scripts/make-enemies.py"""
import copy
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
format_scene = __import__("format-scene")

# The hero's objects in scenes/level/hero.json that enemies aim at.
HERO_PERSON = "#50"  # the person; the idle forms are kept at the place of the form in play
HERO_ROOT = "#5"  # enemy guns aim at the collider of whichever form is in play under it
WHITE = [1, 1, 1, 1]
ENEMY_LAYER = 9
# Enemy guns strike the hero, the ground and buildings, and pass through other enemies.
GUN_MASK = ["Default", "Player", "Building"]
EXPLOSION = "template:Explosion"  # a burst of puffs left where an enemy falls or a shell bursts


def part(pid, name, mesh, color, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, components=(), children=()):
    obj = {"id": pid, "name": name, "position": list(position), "scale": list(scale)}
    if rotation:
        obj["rotation"] = list(rotation)
    obj["components"] = [{"type": "MeshRenderer", "mesh": mesh, "color": color}] + list(components)
    if children:
        obj["children"] = list(children)
    return obj


def figure(pid, name, model, centre, size, color=WHITE, components=()):
    """The whole enemy as one model (assets/models, scripts/make-models.py) filling its collider's
    box; without the model file it is drawn as that box."""
    obj = part(pid, name, "cube", color, centre, size, components=components)
    obj["components"][0]["model"] = model + ".gltf"
    return obj


def hidden(obj):
    """A part the figure's model already shows: kept, so that the children keep their places."""
    obj["components"][0]["enabled"] = False
    return obj


def lock_on(pid, height):
    return {"id": pid, "name": "LockOn", "active": False, "position": [0, height, 0],
            "components": [{"type": "Text3D", "text": "[ + ]", "characterSize": 0.6, "color": [1, 0.2, 0.1, 1]}]}


def gun(pid, position, weapon, scale=(0.15, 0.15, 0.9), color=(0.12, 0.12, 0.12, 1)):
    settings = {"type": "Weapon", "kind": "ray", "muzzle": "#" + pid + ".muzzle", "targetMask": GUN_MASK,
                "aimTarget": HERO_ROOT}
    settings.update(weapon)
    return {"id": pid, "name": "Gun", "position": list(position),
            "components": [settings],
            "children": [part(pid + ".barrel", "Barrel", "cube", list(color), (0, 0, 0.45), scale),
                         {"id": pid + ".muzzle", "name": "Muzzle", "position": [0, 0, 1.0]}]}


def health(points):
    return {"type": "Health", "startingHealth": points, "maxHealth": points, "makeExplosion": True,
            "explosion": EXPLOSION}


def looping_animator(state, pose):
    return {"type": "Animator", "controller": {"states": [{"name": state, "length": 1, "loop": True, "pose": pose}]}}


def enemy(pid, name, position, rotation, components, children):
    obj = {"id": pid, "name": name, "tag": "Enemy", "layer": ENEMY_LAYER, "position": list(position)}
    if rotation:
        obj["rotation"] = list(rotation)
    obj["components"] = components
    obj["children"] = children
    return obj


# --- the kinds ---

def soldier(pid, name="EnemySoldier", position=(0, 0, 0), rotation=None, **tune):
    ai = {"type": "EnemyAI", "whatIsGround": ["Default"], "whatIsPlayer": ["Player"], "health": 100,
          "walkPointRange": 12, "timeBetweenAttacks": 2.5, "projectile": "template:EnemyShell",
          "sightRange": 35, "attackRange": 22}
    ai.update(tune)
    return enemy(pid, name, position, rotation, [
        {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 10, "radius": 0.4, "height": 1.8},
        {"type": "RigidBody", "isKinematic": True},
        {"type": "CapsuleCollider", "radius": 0.45, "height": 1.6, "center": [0, 1, 0]},
        ai, health(100), looping_animator("Run", {"bob": 0.08})], [
        figure(pid + ".body", "Body", "soldier", (0, 1, 0), (0.9, 1.6, 0.9)),
        hidden(part(pid + ".helmet", "Helmet", "sphere", [0.2, 0.28, 0.12, 1], (0, 1.85, 0), (0.5, 0.4, 0.5))),
        part(pid + ".visor", "Visor", "cube", WHITE, (0, 1.6, 0.17), (0.3, 0.06, 0.06)),
        hidden(part(pid + ".pack", "Pack", "cube", [0.25, 0.2, 0.12, 1], (0, 1.1, -0.35), (0.5, 0.6, 0.25))),
        lock_on(pid + ".lockon", 2.6)])


def gunner(pid, name="EnemyGunner", position=(0, 0, 0), rotation=None, waypoints=(None, None), **tune):
    ctl = {"type": "EnemyContoller", "lookRadius": 25, "EnemyWeapon": "#" + pid + ".gun",
           "robot": "#" + pid + ".body"}
    if waypoints[0]:
        ctl["walkPoint1"], ctl["walkPoint2"] = waypoints
    ctl.update(tune)
    clips = {"type": "ClipAnimation", "defaultClip": "walkforward", "clips": [
        {"name": "walkforward", "length": 0.8, "loop": True, "pose": {"bob": 0.1}},
        {"name": "fire", "length": 1.2, "loop": True, "pose": {"flash": [1, 0.55, 0.2, 1]},
         "events": [{"time": 0.3, "method": "fire"}, {"time": 0.9, "method": "StopFire"}]}]}
    return enemy(pid, name, position, rotation, [
        {"type": "NavMeshAgent", "speed": 3, "acceleration": 8, "radius": 0.5, "height": 2.2},
        {"type": "RigidBody", "isKinematic": True},
        {"type": "BoxCollider", "size": [1.2, 2.2, 1], "center": [0, 1.2, 0]},
        ctl, health(120)], [
        figure(pid + ".body", "Body", "gunner", (0, 1.2, 0), (1.2, 2.2, 1),
               components=[clips, {"type": "enemyanimation", "enemyController": "#" + pid + ":EnemyContoller"}]),
        hidden(part(pid + ".head", "Head", "cube", [0.4, 0.42, 0.46, 1], (0, 1.95, 0), (0.6, 0.5, 0.6))),
        part(pid + ".eye", "Eye", "sphere", WHITE, (0, 2.2, 0.3), (0.3, 0.1, 0.08)),
        gun(pid + ".gun", (0.7, 1.3, 0.2), {"rate": 3, "damage": 2, "range": 40, "spread": 3}),
        lock_on(pid + ".lockon", 3.0)])


def turret(pid, name="EnemyTurret", position=(0, 0, 0), rotation=None, kind="robot", **tune):
    """A robot turret on the deck, or one on the sea floor (kind "underwater") or a roof ("air")."""
    type_code = {"robot": 0, "underwater": 1, "air": 2}[kind]
    colors = {"robot": [0.85, 0.45, 0.1, 1], "underwater": [0.1, 0.5, 0.55, 1], "air": [0.6, 0.6, 0.2, 1]}
    # "type" names the class in scene data, so the turret's own type goes under its enumeration's name.
    brain = {"type": "Enemy", "Enemytype": type_code, "lookRadius": 28, "EnemyWeapon": "#" + pid + ".gun:Weapon",
             "Target": HERO_PERSON}
    brain.update(tune)
    comps = [{"type": "BoxCollider", "size": [2, 3, 2], "center": [0, 1.5, 0]}, brain, health(150)]
    if kind == "robot":
        brain["anim"] = "#" + pid + ":Animator"
        brain["idle"], brain["fire"] = "idle", "fire"
        comps.append({"type": "Animator", "avatar": "idle", "controller": {
            "states": [{"name": "Idle", "length": 1, "loop": True},
                       {"name": "Fire", "length": 0.4, "loop": True, "pose": {"bob": 0.05}}],
            "parameters": [{"name": "Fire", "type": "bool"}],
            "transitions": [{"from": "Idle", "to": "Fire", "conditions": [{"parameter": "Fire", "value": True}]},
                            {"from": "Fire", "to": "Idle", "conditions": [{"parameter": "Fire", "value": False}],
                             "duration": 0.2}],
            "defaultState": "Idle",
            "avatars": {"idle": {}, "fire": {"Fire": {"flash": [1, 0.3, 0.2, 1]}}}}})
    return enemy(pid, name, position, rotation, comps, [
        figure(pid + ".base", "Base", "turret", (0, 1.5, 0), (2, 3, 2), colors[kind]),
        hidden(part(pid + ".body", "Body", "cube", colors[kind], (0, 1.8, 0), (1.6, 1.4, 1.6))),
        part(pid + ".eye", "Eye", "sphere", WHITE, (0, 2.1, 0.8), (0.5, 0.3, 0.2)),
        gun(pid + ".gun", (0, 2.0, 0.6), {"rate": 3, "damage": 1.5, "range": 40, "spread": 4},
            scale=(0.25, 0.25, 1.2)),
        lock_on(pid + ".lockon", 3.8)])


def roamer(pid, name, position, rotation, kind, **tune):
    """EnemyAI2: the flyer ("air"), the ground roamer ("ground") or the stationary gunner ("still")."""
    type_code = {"air": 0, "ground": 1, "still": 2}[kind]
    brain = {"type": "EnemyAI2", "EnemyType": type_code, "weapon": "#" + pid + ".gun:Weapon", "player": HERO_PERSON}
    if kind == "air":
        brain.update({"speed": 4, "PlayerDetectionDistance": 90})
        weapon = {"rate": 1.5, "damage": 1.5, "range": 70, "spread": 3}
        body = [figure(pid + ".body", "Body", "flyer", (0, 0, 0), (2.2, 2.2, 2.2)),
                part(pid + ".rotor", "Rotor", "cylinder", [0.1, 0.1, 0.1, 1], (0, 0.8, 0), (2.4, 0.05, 2.4),
                     components=[looping_animator("Spin", {"spin": [0, 720, 0]})]),
                part(pid + ".eye", "Eye", "sphere", WHITE, (0, 0.1, 0.9), (0.4, 0.3, 0.2))]
        collider = {"type": "SphereCollider", "radius": 1.1}
        gun_at, marker = (0, -0.5, 0.6), 2.0
        anim = looping_animator("Fly", {"bob": 0.3})
    elif kind == "ground":
        brain.update({"speed": 3, "PlayerDetectionDistance": 60, "YRange": 62})
        weapon = {"rate": 2, "damage": 1.5, "range": 30, "spread": 3}
        body = [figure(pid + ".body", "Body", "roamer", (0, 0, 0), (1.8, 1.8, 1.8)),
                hidden(part(pid + ".dome", "Dome", "cube", [0.3, 0.12, 0.4, 1], (0, 0.6, 0), (0.9, 0.5, 1.1))),
                part(pid + ".eye", "Eye", "sphere", WHITE, (0, 0.45, 0.55), (0.35, 0.25, 0.2))]
        collider = {"type": "SphereCollider", "radius": 0.9}
        gun_at, marker = (0, 0.2, 0.8), 2.0
        anim = looping_animator("Hover", {"bob": 0.2})
    else:
        brain.update({"PlayerDetectionDistance": 60})
        weapon = {"rate": 2.5, "damage": 1.5, "range": 30, "spread": 3}
        body = [figure(pid + ".body", "Body", "stillgunner", (0, 0.4, 0), (1.8, 2.2, 1.8)),
                hidden(part(pid + ".shield", "Shield", "cube", [0.35, 0.3, 0.2, 1], (0, 0.9, 0.7), (1.6, 1.0, 0.2))),
                part(pid + ".eye", "Eye", "sphere", WHITE, (0, 0.95, 0.25), (0.3, 0.2, 0.2))]
        collider = {"type": "BoxCollider", "size": [1.8, 2.2, 1.8], "center": [0, 0.4, 0]}
        gun_at, marker = (0, 1.0, 0.3), 2.8
        anim = looping_animator("Watch", {"bob": 0.02})
    brain.update(tune)
    comps = [collider, brain, health(60 if kind == "air" else 90), anim]
    if kind != "still":
        comps.insert(0, {"type": "RigidBody", "isKinematic": True})
    return enemy(pid, name, position, rotation, comps,
                 body + [gun(pid + ".gun", gun_at, weapon), lock_on(pid + ".lockon", marker)])


def walker(pid, name="EnemyWalker", position=(0, 0, 0), rotation=None, **tune):
    brain = {"type": "EnemyAINew", "weapon": "#" + pid + ".gun:Weapon", "PlayerDetectionDistance": 30}
    brain.update(tune)
    return enemy(pid, name, position, rotation, [
        {"type": "RigidBody", "isKinematic": True},
        {"type": "BoxCollider", "size": [1.8, 1.2, 1.8]},
        brain, health(70), looping_animator("Walk", {"bob": 0.12})], [
        figure(pid + ".body", "Body", "walker", (0, 0, 0), (1.8, 1.2, 1.8)),
        hidden(part(pid + ".claw", "Claw", "cube", [0.5, 0.22, 0.15, 1], (0, 0, 1.0), (1.2, 0.3, 0.4))),
        part(pid + ".eye", "Eye", "sphere", WHITE, (0, 0.45, 0.55), (0.4, 0.2, 0.2)),
        gun(pid + ".gun", (0, 0.3, 0.6), {"rate": 1.5, "damage": 1.5, "range": 25, "spread": 4}),
        lock_on(pid + ".lockon", 1.8)])


def shell():
    return {"id": "shell", "name": "EnemyShell", "layer": ENEMY_LAYER, "components": [
        {"type": "RigidBody", "mass": 1.8},
        {"type": "SphereCollider", "radius": 0.2},
        {"type": "Projectile", "damage": 12, "lifetime": 4, "explosionRadius": 2.5, "targetMask": ["Player"],
         "explosionEffect": EXPLOSION},
        {"type": "MeshRenderer", "mesh": "sphere", "color": [1, 0.35, 0.1, 1], "emissive": True}],
        "position": [0, 0, 0], "scale": [0.4, 0.4, 0.4]}


def raider(pid, position, rotation):
    """The raider vehicle the sea-floor walkers hunt; its beam gun fires ahead from the first frame."""
    tyres = [part("%s.tyre%d" % (pid, i), "Tyre%d" % i, "cylinder", [0.05, 0.05, 0.05, 1], (x, 0.5, z),
                  (1.0, 0.25, 1.0), rotation=(0, 0, 90)) for i, (x, z) in
             enumerate([(-1.2, 1.6), (1.2, 1.6), (-1.2, -1.6), (1.2, -1.6)])]
    beam_gun = {"id": pid + ".beamgun", "name": "BeamGun", "position": [0, 2.0, 1.5],
                "components": [{"type": "Weapon", "kind": "beam", "rate": 4, "damage": 6, "range": 45,
                                "muzzle": "#" + pid + ".beamgun.muzzle", "beam": "#" + pid + ".beam"}],
                "children": [part(pid + ".beamgun.barrel", "Barrel", "cylinder", [0.3, 0.9, 1, 1], (0, 0, 0.4),
                                  (0.2, 0.5, 0.2), rotation=(90, 0, 0)),
                             {"id": pid + ".beamgun.muzzle", "name": "Muzzle", "position": [0, 0, 1.0]}]}
    beam = part(pid + ".beam", "Beam", "cube", [0.3, 0.9, 1, 0.8], (0, 2.0, 2.5), (0.15, 0.15, 1.0))
    beam["components"][0]["emissive"] = True
    beam["active"] = False
    return {"id": pid, "name": "Raider", "position": list(position), "rotation": list(rotation),
            "components": [{"type": "BoxCollider", "size": [3, 1.6, 4.4], "center": [0, 1.1, 0]},
                           {"type": "RaiderTireRotator", "CarTyres": ["#%s.tyre%d" % (pid, i) for i in range(4)],
                            "BeamGun": "#" + pid + ".beamgun:Weapon"}],
            "children": [part(pid + ".hull", "Hull", "cube", [0.15, 0.15, 0.18, 1], (0, 1.1, 0), (3, 1.2, 4.4)),
                         part(pid + ".cab", "Cab", "cube", [0.6, 0.1, 0.1, 1], (0, 2.0, -0.6), (2.2, 0.8, 1.8))]
            + tyres + [beam_gun, beam]}


def waypoint(pid, name, position):
    return {"id": pid, "name": name, "position": list(position)}


def spawner(pid, position, template, **tune):
    s = {"type": "Spawner", "prefabToSpawn": template, "spawnFrequency": 25, "moveAmount": 0.25,
         "turnAmount": 0.3}
    s.update(tune)
    return {"id": pid, "name": "BaySpawner", "position": list(position), "components": [s], "children": [
        boat(pid + ".hull", (0, 0.3, 0), (3, 1.5, 6))]}


def boat(pid, position, scale):
    obj = part(pid, "Boat", "ellipsoid", [0.35, 0.37, 0.42, 1], position, scale)
    obj["components"][0]["model"] = "boat.gltf"
    return obj


# --- output ---

def write(path, data):
    with open(path, "w", encoding="utf-8") as f:
        f.write(format_scene.dump(data) + "\n")


# --- the levels: enemies in the order the level controller's search finds them (their names) ---

def named(builder, level, key, index, *args, **kw):
    return builder("enemy.%s.%s" % (level, key), str(index), *args, **kw)


def gunner_with_walk(level, key, index, position, a, b, rotation=None, **tune):
    pid = "enemy.%s.%s" % (level, key)
    points = [waypoint(pid + ".wp1", key + "WalkPoint1", a), waypoint(pid + ".wp2", key + "WalkPoint2", b)]
    return gunner(pid, str(index), position, rotation, ("#" + pid + ".wp1", "#" + pid + ".wp2"), **tune), points


def keep_id(e, scene_id):
    """The story's scripts name these enemies by the ids the level's first enemies had."""
    old = "#" + e["id"]

    def renamed(value):
        if isinstance(value, str) and (value == old or value.startswith(old + ":")):
            return "#" + str(scene_id) + value[len(old):]
        if isinstance(value, list):
            return [renamed(v) for v in value]
        if isinstance(value, dict):
            return {k: renamed(v) for k, v in value.items()}
        return value

    e = renamed(e)
    e["id"] = scene_id
    return e


def tutorial():
    # Gentle numbers: the player is still learning the forms. Each enemy waits at the training
    # ground for the form that meets it: the turret on the training pier's tip, in reach of the
    # person's rifle from the quay and too far to fire back at the start; the walker on the sea floor
    # under the basin; the flyer hovering above the basin's beach, where the fish comes out and the
    # bee climbs. The walker and the flyer hold their places (speed 0), so the story's links around
    # them are where they stand.
    weak = {"rate": 1.5, "damage": 1, "range": 45, "spread": 5}
    turret_ = named(turret, "tut", "pierTurret", 0, (1024, 61, 1016.5), (0, 270, 0), lookRadius=20)
    walker_ = named(walker, "tut", "seaWalker", 1, (1015, 33.4, 1024), None, speed=0, PlayerDetectionDistance=30)
    flyer_ = named(roamer, "tut", "flyer", 2, (1015, 86, 1036), None, "air", speed=0, PlayerDetectionDistance=30)
    for e, hp in ((turret_, 60), (walker_, 40), (flyer_, 40)):
        soften(e, weak, hp)
    return [keep_id(turret_, 100), keep_id(walker_, 101), keep_id(flyer_, 102)]


def harbour():
    g1, w1 = gunner_with_walk("harbour", "gunner1", 2, (1050, 61, 1070), (1040, 61, 1062), (1075, 61, 1062))
    g2, w2 = gunner_with_walk("harbour", "gunner2", 5, (1110, 61, 965), (1100, 61, 962), (1140, 61, 962))
    enemies = [named(soldier, "harbour", "soldier1", 0, (1005, 61, 1070)),
               named(soldier, "harbour", "soldier2", 1, (1030, 61, 1125)),
               g1,
               named(turret, "harbour", "turret1", 3, (1090, 61, 1130), (0, 180, 0)),
               named(soldier, "harbour", "soldier3", 4, (1080, 61, 1060)),
               g2,
               named(turret, "harbour", "turret2", 6, (1140, 61, 1050), (0, 270, 0))]
    return enemies + [group("enemy.harbour.waypoints", "GunnerWaypoints", w1 + w2)]


def control_room():
    north = {"XMinRange": 960, "XMaxRange": 1140, "ZMinRange": 1048, "ZMaxRange": 1142}
    south = {"XMinRange": 960, "XMaxRange": 1140, "ZMinRange": 956, "ZMaxRange": 1004}
    return [keep_id(named(roamer, "control", "flyer1", 0, (1010, 100, 1010), None, "air"), 120),
            # The control room's guard stands in front of its doorway, facing the start; the room's
            # pad opens once it falls. Beyond its 20 m reach from the start, so the player picks the fight.
            keep_id(named(roamer, "control", "guard", 1, (1118, 61.8, 1070), (0, 180, 0), "still"), 121),
            named(roamer, "control", "roamer1", 2, (1060, 62, 1100), None, "ground", **north),
            named(roamer, "control", "roamer2", 3, (1060, 62, 975), None, "ground", **south),
            named(roamer, "control", "gunner1", 4, (1040, 61.8, 1025), (0, 90, 0), "still"),
            named(turret, "control", "seaTurret1", 5, (1015, 30, 1025), None, kind="underwater", lookRadius=25),
            named(turret, "control", "seaTurret2", 6, (1080, 30, 1170), None, kind="underwater", lookRadius=25),
            named(roamer, "control", "flyer2", 7, (1020, 100, 1095), None, "air")]


def ship():
    north = {"XMinRange": 960, "XMaxRange": 1140, "ZMinRange": 1048, "ZMaxRange": 1142}
    g1, w1 = gunner_with_walk("ship", "gunner1", 2, (1000, 61, 1060), (990, 61, 1052), (1030, 61, 1052))
    # The first soldier patrols the quay's west end, clear of the way between the ship and the blast.
    return [named(soldier, "ship", "soldier1", 0, (1045, 61, 975)),
            named(soldier, "ship", "soldier2", 1, (1020, 61, 990)),
            g1,
            named(turret, "ship", "turret1", 3, (960, 61, 960), (0, 90, 0)),
            named(roamer, "ship", "flyer1", 4, (1010, 100, 1090), None, "air"),
            named(roamer, "ship", "roamer1", 5, (1080, 62, 1120), None, "ground", **north),
            aim_at(named(walker, "ship", "hunter1", 6, (1040, 33.4, 1180), None, isRaider=True),
                   "#enemy.ship.raider"),
            named(walker, "ship", "walker1", 7, (960, 33.4, 1020)),
            group("enemy.ship.waypoints", "GunnerWaypoints", w1),
            spawner("enemy.ship.spawner", (1000, 60.3, 1200), "template:EnemyRaiderHunter"),
            raider("enemy.ship.raider", (1000, 61, 1140), (0, 0, 0))]


def group(pid, name, children):
    return {"id": pid, "name": name, "children": children}


def aim_at(e, target):
    """A hunter of the raider aims its gun at the raider, not at the hero."""
    for child in e["children"]:
        if child["name"] == "Gun":
            child["components"][0]["aimTarget"] = target
    return e


def soften(e, weapon, points):
    for c in e["components"]:
        if c["type"] == "Health":
            c["startingHealth"] = c["maxHealth"] = points
    for child in e["children"]:
        if child["name"] == "Gun":
            child["components"][0].update(weapon)


def templates():
    hunter = walker("root", "EnemyRaiderHunter", isRaider=True)
    return {"EnemySoldier": soldier("root"), "EnemyGunner": gunner("root"), "EnemyTurret": turret("root"),
            "EnemyUnderwaterTurret": turret("root", "EnemyUnderwaterTurret", kind="underwater"),
            "EnemyAirTurret": turret("root", "EnemyAirTurret", kind="air"),
            "EnemyFlyer": roamer("root", "EnemyFlyer", (0, 0, 0), None, "air"),
            "EnemyRoamer": roamer("root", "EnemyRoamer", (0, 0, 0), None, "ground"),
            "EnemyStillGunner": roamer("root", "EnemyStillGunner", (0, 0, 0), None, "still"),
            "EnemyWalker": walker("root"), "EnemyRaiderHunter": hunter,
            "EnemyShell": shell()}


def strip_scene_refs(obj):
    """Templates stand outside the level scene: references to the hero are left for the scene to set."""
    for c in obj.get("components", []):
        for key in [k for k, v in c.items() if v in (HERO_PERSON, HERO_ROOT)]:
            del c[key]
    for child in obj.get("children", []):
        strip_scene_refs(child)
    return obj


def main():
    for name, obj in templates().items():
        write(os.path.join(ROOT, "templates", name + ".json"), {"object": strip_scene_refs(copy.deepcopy(obj))})
    for folder, build in (("tutorial", tutorial), ("harbour", harbour), ("control_room", control_room),
                          ("ship", ship)):
        write(os.path.join(ROOT, "scenes", "level", folder, "enemies.json"), {"objects": build()})


if __name__ == "__main__":
    main()
