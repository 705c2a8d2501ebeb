#!/usr/bin/env python3
"""Writes the campaign's arenas 2 to 32 (assets/maps/arenaN.json), the build
list and the map list. Arena 1 and the tutorial are drawn by hand and kept.

Each arena is laid out from its row in ARENAS: size, floor, the new idea it
brings, enemy count and values. Placement is seeded per arena, keeps every
piece of cover and every prop clear of the walls and of each other by a gap a
player walks through (so no ball comes to rest out of reach), keeps the
player's end free of enemies and blasts, and puts enemies, targets and balls
only on walkable floor. The game validates the output like any map.

Usage: tools/arenas.py            (writes into assets/)
       tools/arenas.py --check    (fails when the committed files differ)
"""

import json
import math
import random
import sys
from pathlib import Path

ASSETS = Path(__file__).resolve().parent.parent / "assets"

FLOORS = ["court", "court_blue", "grass", "wood", "stone", "tile"]
COVERS = ["cover", "cover_red", "cover_yellow", "stone", "wood"]
FRAMES = ["wall_trim", "wood", "stone"]
SKIES = [
    ([0.56, 0.75, 0.94], [52, -35, 0], 1.05),
    ([0.62, 0.78, 0.92], [40, 20, 0], 1.0),
    ([0.95, 0.72, 0.55], [22, 60, 0], 0.9),
    ([0.5, 0.68, 0.9], [65, -80, 0], 1.1),
    ([0.7, 0.8, 0.88], [35, 140, 0], 0.95),
    ([0.82, 0.66, 0.72], [18, -120, 0], 0.85),
]

# One row per arena: half width, half depth, enemies, and what it brings.
#   platforms: raised floors with steps; centre: a raised middle stage;
#   pool: a sunk pool with water (balls in it are out); open: a low rail on
#   one side over a drop (balls over it are out); block: a building in a
#   corner (an L-shaped court); explosives, glass, crates: reactive props;
#   special: fixed ball kinds; run: enemies that may start running;
#   turrets: enemies on platforms that stay put; seeGlass: enemies that see
#   through glass; energy: the enemies' energy; front: the share of the
#   far half kept free of enemies on the ground (an L-shaped court would
#   otherwise crowd them all onto the middle line); extraBalls: more balls
#   (where many fly out over an open side, the last ones are hard to find).
ARENAS = {
    2: dict(hx=10, hz=14, enemies=3, energy=3, cover=4),
    3: dict(hx=11, hz=15, enemies=3, energy=3, cover=5, special=[2]),
    4: dict(hx=11, hz=16, enemies=4, energy=3, cover=5, pillars=2),
    5: dict(hx=12, hz=16, enemies=4, energy=3, cover=4, crates=5),
    6: dict(hx=12, hz=17, enemies=3, energy=4, cover=3, platforms=1),
    7: dict(hx=13, hz=17, enemies=4, energy=4, cover=4, platforms=1, crates=3),
    8: dict(hx=13, hz=18, enemies=5, energy=3, cover=5, platforms=2, special=[4]),
    9: dict(hx=12, hz=18, enemies=4, energy=4, cover=4, explosives=3),
    10: dict(hx=13, hz=19, enemies=5, energy=4, cover=4, explosives=3, platforms=1),
    11: dict(hx=14, hz=19, enemies=5, energy=4, cover=4, pool=True, crates=3),
    12: dict(hx=14, hz=20, enemies=6, energy=3, cover=5, pool=True, explosives=2, special=[7]),
    13: dict(hx=13, hz=19, enemies=5, energy=4, cover=3, glass=3),
    14: dict(hx=14, hz=20, enemies=6, energy=4, cover=3, glass=2, block=True, crates=2),
    15: dict(hx=14, hz=20, enemies=6, energy=4, cover=3, glass=2, explosives=3, seeGlass=2),
    16: dict(hx=15, hz=21, enemies=7, energy=4, cover=4, platforms=1, block=True, special=[8]),
    17: dict(hx=14, hz=20, enemies=6, energy=4, cover=4, open=True, explosives=2),
    18: dict(hx=15, hz=21, enemies=7, energy=4, cover=3, centre=True, crates=3),
    19: dict(hx=15, hz=21, enemies=7, energy=4, cover=3, centre=True, glass=2, open=True),
    20: dict(hx=16, hz=22, enemies=8, energy=4, cover=4, platforms=2, explosives=4,
             special=[7]),
    21: dict(hx=15, hz=21, enemies=7, energy=4, cover=4, run=3, crates=3),
    22: dict(hx=11, hz=24, enemies=8, energy=4, cover=5, run=3, glass=2),
    23: dict(hx=16, hz=22, enemies=8, energy=4, cover=3, run=2, pool=True, explosives=3),
    24: dict(hx=16, hz=23, enemies=9, energy=4, cover=4, run=2, block=True, special=[9],
             front=0.2),
    25: dict(hx=16, hz=22, enemies=8, energy=4, cover=3, platforms=2, turrets=2,
             glass=2),
    26: dict(hx=16, hz=23, enemies=9, energy=4, cover=4, platforms=2, turrets=2, run=3,
             explosives=4),
    27: dict(hx=17, hz=23, enemies=9, energy=4, cover=3, centre=True, turrets=0, run=3,
             open=True, crates=3, seeGlass=2, glass=2, extraBalls=4),
    28: dict(hx=17, hz=24, enemies=10, energy=4, cover=4, platforms=2, turrets=2, run=4,
             pool=True, special=[7, 8]),
    29: dict(hx=17, hz=24, enemies=10, energy=4, cover=6, block=True, run=3, glass=3,
             explosives=4, seeGlass=3, front=0.35),
    30: dict(hx=18, hz=24, enemies=10, energy=4, cover=4, platforms=2, turrets=2, run=3,
             explosives=5, crates=3),
    31: dict(hx=18, hz=24, enemies=11, energy=5, cover=4, centre=True, run=5, open=True,
             glass=2, special=[9], extraBalls=3, front=0.3),
    32: dict(hx=18, hz=25, enemies=12, energy=5, cover=4, platforms=2, turrets=2, run=6,
             explosives=5, glass=2, pool=True, special=[7, 9]),
}

WALL_H = 3.5
RAIL_H = 1.0  # the open side: low enough to throw over, and lose the ball
GAP = 1.7  # walking room kept between pieces and from the walls


def r(v, digits=2):
    return [round(x, digits) for x in v] if isinstance(v, (list, tuple)) else round(v, digits)


class Arena:
    def __init__(self, index, row):
        self.index = index
        self.row = row
        self.rng = random.Random(1000 + index)
        self.hx = row["hx"]
        self.hz = row["hz"]
        self.boxes = []
        self.zones = []
        self.props = []
        self.explosives = []
        self.crates = []
        self.glass = []
        self.enemies = []
        self.targets = []
        self.balls = []
        self.hearts = []
        # Rectangles (x0, z0, x1, z1) taken on the ground floor.
        self.taken = []
        # Raised floors people stand on: (x0, z0, x1, z1, top).
        self.raised = []
        self.player = [0, 0, -self.hz + 3.5]
        self.taken.append((-2.5, -self.hz, 2.5, -self.hz + 6))  # the player's start

    # ---- pieces -------------------------------------------------------------

    def box(self, name, center, size, surface, walkable=False, collides=True, tile=2,
            euler=None, player_only=False):
        b = {"name": name, "center": r(center, 3), "size": r(size, 3)}
        if euler:
            b["euler"] = euler
        b["surface"] = surface
        if walkable:
            b["walkable"] = True
        if player_only:
            b["playerOnly"] = True
        if not collides:
            b["collides"] = False
        b["tile"] = tile
        self.boxes.append(b)

    def free(self, x0, z0, x1, z1, gap=GAP):
        if x0 < -self.hx + gap or x1 > self.hx - gap or z0 < -self.hz + gap or z1 > self.hz - gap:
            return False
        for (a0, b0, a1, b1) in self.taken:
            if x0 < a1 + gap and x1 > a0 - gap and z0 < b1 + gap and z1 > b0 - gap:
                return False
        return True

    def place(self, sx, sz, zmin, zmax, tries=200, gap=GAP):
        """A free spot for a footprint sx by sz with its centre between zmin and zmax."""
        for _ in range(tries):
            x = self.rng.uniform(-self.hx + gap + sx / 2, self.hx - gap - sx / 2)
            z = self.rng.uniform(zmin, zmax)
            rect = (x - sx / 2, z - sz / 2, x + sx / 2, z + sz / 2)
            if self.free(*rect, gap=gap):
                self.taken.append(rect)
                return x, z
        return None

    # ---- shell --------------------------------------------------------------

    def floor(self, hole=None):
        hx, hz = self.hx, self.hz
        surface = FLOORS[self.index % len(FLOORS)]
        self.floor_surface = surface
        if not hole:
            self.box("Floor", [0, -0.5, 0], [2 * hx, 1, 2 * hz], surface, walkable=True, tile=4)
            return
        x0, z0, x1, z1 = hole
        parts = [
            ("FloorWest", -hx, -hz, x0, hz),
            ("FloorEast", x1, -hz, hx, hz),
            ("FloorSouth", x0, -hz, x1, z0),
            ("FloorNorth", x0, z1, x1, hz),
        ]
        for name, a0, b0, a1, b1 in parts:
            if a1 - a0 > 0.01 and b1 - b0 > 0.01:
                self.box(name, [(a0 + a1) / 2, -0.5, (b0 + b1) / 2], [a1 - a0, 1, b1 - b0],
                         surface, walkable=True, tile=4)

    def lines(self):
        hx, hz = self.hx, self.hz
        self.box("LineCentre", [0, 0.005, 0], [2 * hx - 0.4, 0.01, 0.18], "court_line",
                 collides=False)
        self.box("LineWest", [-hx + 0.7, 0.005, 0], [0.14, 0.01, 2 * hz - 1.4], "court_line",
                 collides=False)
        self.box("LineEast", [hx - 0.7, 0.005, 0], [0.14, 0.01, 2 * hz - 1.4], "court_line",
                 collides=False)

    def walls(self, open_side=None):
        hx, hz = self.hx, self.hz
        t = 0.6
        sides = {
            "North": ([0, 0, hz + t / 2], [2 * hx + 2 * t, 0, t]),
            "South": ([0, 0, -hz - t / 2], [2 * hx + 2 * t, 0, t]),
            "West": ([-hx - t / 2, 0, 0], [t, 0, 2 * hz]),
            "East": ([hx + t / 2, 0, 0], [t, 0, 2 * hz]),
        }
        for name, (c, s) in sides.items():
            height = RAIL_H if name == open_side else WALL_H
            surface = "wall_trim" if name == open_side else "wall"
            self.box("Wall" + name, [c[0], height / 2, c[2]], [s[0], height, s[2]], surface,
                     tile=3)
            if name != open_side:
                self.box("Trim" + name, [c[0], WALL_H + 0.1, c[2]],
                         [s[0] + 0.2, 0.2, s[2] + 0.2 if s[2] > 1 else s[2] + 0.2], "wall_trim")
        # Out of play all round, above and below.
        self.zones += [
            {"kind": "out", "center": [0, 6, hz + 11], "size": [2 * hx + 60, 24, 20]},
            {"kind": "out", "center": [0, 6, -hz - 11], "size": [2 * hx + 60, 24, 20]},
            {"kind": "out", "center": [-hx - 11, 6, 0], "size": [20, 24, 2 * hz + 2]},
            {"kind": "out", "center": [hx + 11, 6, 0], "size": [20, 24, 2 * hz + 2]},
            {"kind": "out", "center": [0, 19, 0], "size": [2 * hx + 2, 2, 2 * hz + 2]},
            {"kind": "out", "center": [0, -12, 0], "size": [4 * hx + 80, 4, 4 * hz + 80]},
        ]

    # ---- features -----------------------------------------------------------

    def steps(self, name, x, edge_z, direction, top, width, surface):
        """Solid steps down from a raised floor of height `top` whose edge is
        at z = edge_z, leading away from it along z in `direction`: each 0.3
        lower and 0.9 deep, so people and agents climb them."""
        count = int(round(top / 0.3))
        for k in range(1, count):
            h = top - 0.3 * k
            zc = edge_z + direction * 0.9 * (k - 0.5)
            self.box(f"{name}Step{k}", [x, h / 2, zc], [width, h, 0.9], surface, walkable=True,
                     tile=1)
            self.taken.append((x - width / 2, zc - 0.45, x + width / 2, zc + 0.45))

    def platform(self, k, east):
        """A raised corner floor against the north wall, steps down to the south."""
        hx, hz = self.hx, self.hz
        w, d, top = 6, 5, 1.2
        x = (hx - w / 2) if east else (-hx + w / 2)
        z = hz - d / 2
        self.box(f"Platform{k}", [x, top / 2, z], [w, top, d], "stone", walkable=True, tile=2)
        self.taken.append((x - w / 2, z - d / 2, x + w / 2, z + d / 2))
        self.raised.append((x - w / 2, z - d / 2, x + w / 2, z + d / 2, top))
        sx = x - 1.2 if east else x + 1.2
        # Steps start under the platform's south edge and go down southwards.
        self.steps(f"Platform{k}", sx, z - d / 2, -1, top, 2.6, "ramp")

    def centre_stage(self):
        w, d, top = 7, 5, 0.9
        surface = "stone" if self.floor_surface == "wood" else "wood"  # stands out from the floor
        self.box("Stage", [0, top / 2, 3], [w, top, d], surface, walkable=True, tile=2)
        self.taken.append((-w / 2, 3 - d / 2, w / 2, 3 + d / 2))
        self.raised.append((-w / 2, 3 - d / 2, w / 2, 3 + d / 2, top))
        # Steps on the south and north sides.
        self.steps("StageSouth", 0, 3 - d / 2, -1, top, 3, "ramp")
        self.steps("StageNorth", 0, 3 + d / 2, 1, top, 3, "ramp")

    def block(self):
        """A building in a north corner: the court becomes an L."""
        hx, hz = self.hx, self.hz
        w, d = hx * 0.55, hz * 0.35
        east = self.rng.random() < 0.5
        x = (hx - w / 2) if east else (-hx + w / 2)
        z = hz - d / 2
        self.box("Building", [x, WALL_H / 2, z], [w, WALL_H, d], "wall", tile=3)
        self.box("BuildingTrim", [x, WALL_H + 0.1, z], [w + 0.2, 0.2, d + 0.2], "wall_trim")
        self.taken.append((x - w / 2 - GAP, z - d / 2, x + w / 2 + GAP, z + d / 2 + GAP))

    def pool(self):
        """A sunk pool of 6 by 8 on the west side, steps out on its east rim."""
        cx = -self.hx + 6
        cz = -1.0
        self.pool_hole = (cx - 3, cz - 4, cx + 3, cz + 4)
        surface = "tile"
        self.box("PoolBottom", [cx, -1.75, cz], [6, 0.5, 8], surface, walkable=True,
                 player_only=True, tile=1)
        for i in range(5):
            h = 0.25 * (i + 1)
            self.box(f"PoolStep{i + 1}", [cx + 2 + 0.2 * i, -1.5 + h / 2, cz],
                     [2 - 0.4 * i, h, 2.4], "stone", walkable=True, player_only=True, tile=1)
        self.box("PoolSideWest", [cx - 3.1, -1.25, cz], [0.2, 0.5, 8], surface, tile=1)
        self.box("PoolSideEast", [cx + 3.1, -1.25, cz], [0.2, 0.5, 8], surface, tile=1)
        self.box("PoolSideSouth", [cx, -1.25, cz - 4.1], [6.4, 0.5, 0.2], surface, tile=1)
        self.box("PoolSideNorth", [cx, -1.25, cz + 4.1], [6.4, 0.5, 0.2], surface, tile=1)
        self.box("PoolRimWest", [cx - 3.15, 0.22, cz], [0.3, 0.45, 8.6], "stone", tile=1)
        self.box("PoolRimEastSouth", [cx + 3.15, 0.22, cz - 2.75], [0.3, 0.45, 3.1], "stone",
                 tile=1)
        self.box("PoolRimEastNorth", [cx + 3.15, 0.22, cz + 2.75], [0.3, 0.45, 3.1], "stone",
                 tile=1)
        self.box("PoolRimSouth", [cx, 0.22, cz - 4.15], [6.6, 0.45, 0.3], "stone", tile=1)
        self.box("PoolRimNorth", [cx, 0.22, cz + 4.15], [6.6, 0.45, 0.3], "stone", tile=1)
        self.zones.append({"kind": "water", "center": [cx, -0.8, cz], "size": [6, 1.1, 8]})
        self.taken.append((cx - 3.3, cz - 4.3, cx + 3.3, cz + 4.3))

    def cover(self, count):
        for i in range(count):
            tall = self.rng.random() < 0.5
            wide = self.rng.uniform(2, 4)
            deep = self.rng.uniform(0.8, 1.2)
            if self.rng.random() < 0.35:
                wide, deep = deep, wide
            height = self.rng.uniform(1.3, 1.8) if tall else self.rng.uniform(0.8, 1.1)
            spot = self.place(wide, deep, -self.hz * 0.55, self.hz * 0.75)
            if not spot:
                continue
            x, z = spot
            surface = COVERS[(self.index + i) % len(COVERS)]
            self.box(f"Cover{i + 1}", [x, height / 2, z], [wide, height, deep], surface, tile=2)

    def pillars(self, count):
        for _ in range(count):
            spot = self.place(1, 1, -2, self.hz * 0.8)
            if spot:
                self.props.append({"template": "pillar", "position": r([spot[0], 0, spot[1]])})

    def explosive_props(self, count):
        placed = []
        for _ in range(count):
            # Away from the player's start, so an opening blast never reaches it.
            spot = self.place(0.9, 0.9, -self.hz + 12, self.hz - 3, gap=1.4)
            if spot:
                self.explosives.append({"position": r([spot[0], 0, spot[1]])})
                placed.append(spot)

    def glass_panes(self, count):
        for i in range(count):
            width = self.rng.choice([2.5, 3, 3.5])
            spot = self.place(width + 0.4, 0.4, -3, self.hz * 0.4)
            if spot:
                self.glass.append({"position": r([spot[0], 0, spot[1]]), "yaw": 0,
                                   "width": width, "height": 2.1,
                                   "frame": FRAMES[(self.index + i) % len(FRAMES)]})

    def crate_props(self, count):
        for _ in range(count):
            spot = self.place(0.8, 0.8, -self.hz * 0.5, self.hz - 3, gap=1.4)
            if spot:
                self.crates.append({"position": r([spot[0], 0, spot[1]]),
                                    "yaw": self.rng.randint(0, 89), "size": 0.8})

    def decoration(self):
        hx, hz = self.hx, self.hz
        for k in range(6):
            side = k % 3
            if side == 0:
                p = [self.rng.uniform(-hx - 6, hx + 6), 0, hz + self.rng.uniform(4, 7)]
            elif side == 1:
                p = [-hx - self.rng.uniform(4, 7), 0, self.rng.uniform(-hz, hz)]
            else:
                p = [hx + self.rng.uniform(4, 7), 0, self.rng.uniform(-hz, hz)]
            self.props.append({"template": "tree", "position": r(p),
                               "scale": round(self.rng.uniform(1.5, 1.9), 2)})
        self.props.append({"template": "flag", "position": [-hx, WALL_H + 0.2, hz + 0.3]})
        self.props.append({"template": "flag", "position": [hx, WALL_H + 0.2, hz + 0.3],
                           "yaw": 180})

    # ---- people and balls ---------------------------------------------------

    def ground_spot(self, zmin, zmax, gap=0.9):
        return self.place(0.6, 0.6, zmin, zmax, gap=gap)

    def raised_spot(self, k, margin=0.8):
        x0, z0, x1, z1, top = self.raised[k]
        return [self.rng.uniform(x0 + margin, x1 - margin), top,
                self.rng.uniform(z0 + margin, z1 - margin)]

    def people(self):
        row = self.row
        n = row["enemies"]
        turrets = min(row.get("turrets", 0), len(self.raised))
        runners = row.get("run", 0)
        see_glass = row.get("seeGlass", 0)
        energy = row.get("energy", 4)
        speed = 3.2 if self.index < 10 else (3.5 if self.index < 22 else 3.8)
        # How far past the middle line the ground enemies stand at the least.
        front = row.get("front", 0.0) * self.hz or 1.5
        spots = []
        for k in range(turrets):
            spots.append((self.raised_spot(k), True))
        raised_left = [k for k in range(turrets, len(self.raised))]
        while len(spots) < n:
            if raised_left and self.rng.random() < 0.3:
                spots.append((self.raised_spot(raised_left.pop()), False))
                continue
            s = self.ground_spot(front, self.hz - 2)
            if s is None:
                s = self.ground_spot(-2, self.hz - 2, gap=0.6)
            if s is None:
                break
            spots.append(([s[0], 0, s[1]], False))
        for i, (p, turret) in enumerate(spots):
            e = {"position": r(p), "yaw": self.rng.randint(160, 200), "look": i % 6}
            if i % 2 == 1:
                e["female"] = True
            if energy != 4:
                e["energy"] = 0
                e["energyMax"] = energy
            if turret:
                e["useTarget"] = False
            elif i >= turrets and i - turrets < runners:
                e["justStay"] = False
            if see_glass and i < see_glass + turrets and i >= turrets:
                e["seesThroughGlass"] = True
            if self.index < 5 and i % 2 == 0:
                e["lookPlayer"] = False
            if speed != 3.5:
                e["walkSpeed"] = speed
            self.enemies.append(e)

        # Targets: across the court and on raised floors, most far from the start.
        for _ in range(10 + n // 2):
            s = self.ground_spot(-self.hz + 7, self.hz - 2, gap=0.7)
            if s:
                self.targets.append(r([s[0], 0, s[1]]))
        for k in range(len(self.raised)):
            self.targets.append(r(self.raised_spot(k)))

        # Balls: some by the player, the rest spread over the court.
        count = max(8, n + 5) + row.get("extraBalls", 0)
        specials = list(row.get("special", []))
        near = 3
        for i in range(count):
            zmin, zmax = (-self.hz + 2.5, -self.hz + 8) if i < near else (-self.hz + 4, self.hz - 2)
            s = self.ground_spot(zmin, zmax, gap=0.8)
            if not s:
                continue
            b = {"position": r([s[0], 0.3, s[1]])}
            if i >= near and specials:
                b["specialBall"] = specials.pop(0)
            self.balls.append(b)
        for _ in range(1 + n // 4):
            s = self.ground_spot(-self.hz + 3, self.hz - 3, gap=0.8)
            if s:
                self.hearts.append(r([s[0], 0, s[1]]))

    # ---- whole map ----------------------------------------------------------

    def build(self):
        row = self.row
        if row.get("pool"):
            self.pool()
            self.floor(self.pool_hole)
        else:
            self.floor()
        self.lines()
        self.walls("East" if row.get("open") else None)
        if row.get("block"):
            self.block()
        if row.get("centre"):
            self.centre_stage()
        for k in range(row.get("platforms", 0)):
            self.platform(k + 1, east=(k + self.index) % 2 == 1)
        self.glass_panes(row.get("glass", 0))
        self.cover(row.get("cover", 4))
        self.pillars(row.get("pillars", 0))
        self.explosive_props(row.get("explosives", 0))
        self.crate_props(row.get("crates", 0))
        self.people()
        self.decoration()
        return self.document()

    def document(self):
        hx, hz = self.hx, self.hz
        sky, sun, light = SKIES[self.index % len(SKIES)]
        n = len(self.enemies)
        seconds_total = 120 + 10 * n
        doc = {
            "name": f"Arena {self.index}",
            "look": {"sky": sky, "fogStart": 40 + hz, "fogEnd": 140 + 2 * hz, "sun": sun,
                     "sunIntensity": light},
            "match": {"minutes": seconds_total // 60, "seconds": seconds_total % 60,
                      "playerEnergyMax": 3 if n <= 5 else (4 if n <= 8 else 5),
                      "autoShoot": False},
            "player": {"position": self.player, "yaw": 0},
            "camera": {"min": [-hx + 0.4, 0.3, -hz + 0.4], "max": [hx - 0.4, 9, hz - 0.4],
                       "ballOffset": [0, 0.6, -2.5]},
            "intro": {"focus": [0, 0, 2], "offset": [0, 10 + hz * 0.3, -hz - 6], "orbit": 7},
            "boxes": self.boxes,
            "zones": self.zones,
            "props": self.props,
        }
        if self.explosives:
            doc["explosives"] = self.explosives
        if self.crates:
            doc["crates"] = self.crates
        if self.glass:
            doc["glass"] = self.glass
        doc["targets"] = self.targets
        doc["enemies"] = self.enemies
        doc["balls"] = self.balls
        doc["hearts"] = self.hearts
        return doc


def dump(doc):
    """One list item per line, as the hand-drawn maps are written."""
    out = ["{"]
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        v = doc[k]
        comma = "," if i < len(keys) - 1 else ""
        if isinstance(v, list):
            out.append(f'  "{k}": [')
            for j, item in enumerate(v):
                c = "," if j < len(v) - 1 else ""
                out.append("    " + json.dumps(item) + c)
            out.append("  ]" + comma)
        else:
            out.append(f'  "{k}": ' + json.dumps(v) + comma)
    out.append("}")
    return "\n".join(out) + "\n"


def files():
    out = {}
    for index, row in ARENAS.items():
        out[f"maps/arena{index}.json"] = dump(Arena(index, row).build())
    scenes = [{"name": "Loader", "kind": "loader"},
              {"name": "Tutorial", "kind": "map", "file": "maps/tutorial.json"}]
    records = [{"name": "Tutorial", "image": "map_tutorial", "icon": "map_tutorial_icon",
                "stars": 1, "nota": 0, "price": 0}]
    for index in range(1, 33):
        scenes.append({"name": f"Arena {index}", "kind": "map", "file": f"maps/arena{index}.json"})
        records.append({"name": f"Arena {index}", "image": f"map_arena{index}",
                        "icon": f"map_arena{index}_icon", "stars": 0, "nota": 0,
                        "price": 100 + 25 * (index - 1)})
    out["build.json"] = "{\n  \"scenes\": [\n" + ",\n".join(
        "    " + json.dumps(s) for s in scenes) + "\n  ]\n}\n"
    out["maps.json"] = "{\n  \"maps\": [\n" + ",\n".join(
        "    " + json.dumps(m) for m in records) + "\n  ]\n}\n"
    return out


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, text in files().items():
        path = ASSETS / name
        if check:
            if not path.exists() or path.read_text() != text:
                stale.append(name)
        else:
            path.write_text(text)
    if stale:
        print("tools/arenas.py: out of date: " + ", ".join(stale) +
              " (run tools/arenas.py and commit)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
