#!/usr/bin/env python3
"""Writes the game's scenes, materials and menu pictures into content/.

The scenes are data; this script is how their repetitive parts (ten courses, the rig of each horse,
the HUD and panels) are laid out consistently. Run it after changing a layout rule and commit the
files it writes: python3 tools/content/make_scenes.py
"""
import json
import math
import os
import struct
import zlib

import ground_textures
import title_banner

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

# Hurdle targets per level (the game's level table); a course holds exactly that many jumps.
HURDLES = [10, 15, 20, 25, 25, 30, 40, 55, 50, 75]
# Course layout: fences stand in straight lines joined by U-turns, lines alternating direction.
# Per level: fences per line, the distance between fences in a line, and the fence height. The
# horse canters 10 units a second at full stick, so a 14-unit distance gives 1.4 s from fence to
# fence: room to land, for the jump button to come back (the "Jump" clip plus half a second) and
# for the next take-off window. The heights follow the level's jump strength, so every fence
# leaves a take-off window of a quarter second or more (see docs/courses.md).
LINES = {1: (5, 18.0, 1.0), 2: (5, 18.0, 1.1), 3: (5, 18.0, 1.0), 4: (5, 16.0, 1.3),
         5: (5, 16.0, 1.0), 6: (6, 15.0, 0.9), 7: (8, 14.0, 1.0), 8: (11, 14.0, 1.0),
         9: (10, 14.0, 1.3), 10: (15, 14.0, 1.1)}
RUN_IN = 12.0       # straight from the start, or out of a turn, to the first fence of a line
RUN_OUT = 7.0       # landing room after the last fence of a line before the turn
# The U-turns; lines stand twice this apart. It is the arc the horse rides with the stick pushed
# diagonally (forward and sideways alike, W with D on the keyboard): 10 units a second at a turning
# rate of 0.707 x 120 degrees a second. So a full-lock turn held until the horse faces back lands it
# on the next line.
TURN_RADIUS = 6.75
FINISH_AFTER = 12.0  # from the last fence to the finish line
STORY = "Jump every hurdle clean, without a single fault, and ride through the finish before the clock runs out!"


def compact(value, indent=0, width=200):
    """JSON text that keeps each value on one line when it fits in `width`, so a course reads as
    one line per fence."""
    flat = json.dumps(value, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 1)
    if isinstance(value, list):
        items = [pad + compact(v, indent + 1, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = [pad + json.dumps(k) + ": " + compact(v, indent + 1, width) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


# What the scene reader takes for a key left out (tools/content/scene_defaults.json; a test holds
# that file to the reader and to the component declarations).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "scene_defaults.json")) as _f:
    SCENE_DEFAULTS = json.load(_f)


def same_json(a, b):
    """JSON equality that keeps true apart from 1 and false from 0, as the reader does."""
    if isinstance(a, bool) or isinstance(b, bool):
        return type(a) is type(b) and a == b
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same_json(x, y) for x, y in zip(a, b))
    return a == b


def without(entries, defaults):
    return {k: v for k, v in entries.items() if k not in defaults or not same_json(v, defaults[k])}


def without_defaults(obj):
    """A scene object with every key, component key and field at the reader's default left out,
    so the game reads fewer values. An instance's "overrides" stay whole: a value there equal to
    a default still replaces the part's own."""
    out = without(obj, SCENE_DEFAULTS["object"])
    if "components" in out:
        out["components"] = [without_component_defaults(c) for c in out["components"]]
    if "children" in out:
        out["children"] = [without_defaults(child) for child in out["children"]]
    return out


def without_component_defaults(component):
    out = dict(component)
    if "fields" in out:
        out["fields"] = without(out["fields"], SCENE_DEFAULTS["fields"].get(out.get("type"), {}))
    return without(out, SCENE_DEFAULTS["component"])


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if rel.startswith("scenes/") and "objects" in data:
        data = dict(data, objects=[without_defaults(o) for o in data["objects"]])
    with open(path, "w") as f:
        f.write(compact(data))
        f.write("\n")


def png(rel, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# ---- meshes written as OBJ files -------------------------------------------------------------
# Low-polygon shapes the arenas are dressed with, written into content/meshes/. Faces carry no
# normals, so each is shaded flat: the faceted look holds up at phone size and costs nothing.

def _rand(seed):
    state = [seed * 2654435761 % 4294967296 or 1]
    def next_value():
        state[0] = (state[0] * 1103515245 + 12345) % 2147483648
        return state[0] / 2147483648.0
    return next_value


def write_obj(rel, positions, faces, uvs=None, note=""):
    """Triangles wound so that cross(b - a, c - a) points out of the shape."""
    lines = ["# " + note] if note else []
    lines += ["v %.4f %.4f %.4f" % p for p in positions]
    if uvs:
        lines += ["vt %.4f %.4f" % t for t in uvs]
        lines += ["f %d/%d %d/%d %d/%d" % (a + 1, ta + 1, b + 1, tb + 1, c + 1, tc + 1) for (a, b, c), (ta, tb, tc) in faces]
    else:
        lines += ["f %d %d %d" % (a + 1, b + 1, c + 1) for a, b, c in faces]
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def _outward(positions, tri, centre):
    """The triangle, turned if its face points towards `centre` (a point, or None for the y axis
    at the face's height)."""
    a, b, c = (positions[i] for i in tri)
    n = [(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
         (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
         (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])]
    m = [(a[k] + b[k] + c[k]) / 3 for k in range(3)]
    ref = [m[0], 0.0, m[2]] if centre is None else [m[k] - centre[k] for k in range(3)]
    return tri if sum(n[k] * ref[k] for k in range(3)) >= 0 else (tri[0], tri[2], tri[1])


def lathe(rings, segments, radius_at=None, centre=None, offset=(0, 0, 0), positions=None, faces=None):
    """A surface of revolution about y through `rings` [(radius, y)], bottom to top; radius_at(theta,
    y, r) may wobble each vertex. Rings of radius 0 close the shape to a point."""
    positions = [] if positions is None else positions
    faces = [] if faces is None else faces
    rows = []
    for r, y in rings:
        row = []
        count = 1 if r == 0 else segments
        for j in range(count):
            t = 2 * math.pi * j / segments
            rr = radius_at(t, y, r) if radius_at and r > 0 else r
            row.append(len(positions))
            positions.append((offset[0] + rr * math.cos(t), offset[1] + y, offset[2] + rr * math.sin(t)))
        rows.append(row)
    for lo, hi in zip(rows, rows[1:]):
        for j in range(segments):
            a, b = lo[j % len(lo)], lo[(j + 1) % len(lo)]
            c, d = hi[(j + 1) % len(hi)], hi[j % len(hi)]
            ctr = None if centre is None else (offset[0] + centre[0], offset[1] + centre[1], offset[2] + centre[2])
            if a != b:
                faces.append(_outward(positions, (a, b, c if c != d else d), ctr))
            if c != d:
                faces.append(_outward(positions, (a, c, d), ctr))
    return positions, faces


def mountain_meshes():
    """Two shaped mountains, each a rock body with ridges and a separate snow cap that follows it
    from a ragged snow line up, so rock and snow take their own colours."""
    for name, seed, lobes in (("mountain_a", 3, 3), ("mountain_b", 11, 4)):
        rnd = _rand(seed)
        phase = [rnd() * 6.28 for _ in range(4)]
        jitter = [[rnd() for _ in range(24)] for _ in range(10)]

        def radius(t, y, seed=seed, phase=phase, lobes=lobes):
            wobble = 1 + 0.22 * math.sin(lobes * t + phase[0]) + 0.12 * math.sin(7 * t + phase[1] + 3 * y)
            return max(0.02, (1 - y) ** 1.35 * wobble * (1 + 0.05 * math.sin(13 * t + phase[2])))

        ys = [0, 0.12, 0.25, 0.38, 0.5, 0.62, 0.72, 0.82, 0.9, 0.96]
        segs = 24

        def rock_r(t, y, r):
            j = int(round(t / (2 * math.pi) * segs)) % segs
            i = ys.index(y) if y in ys else 0
            return radius(t, y) * (0.94 + 0.1 * jitter[i][j])
        pos, fac = lathe([(1, y) for y in ys] + [(0, 1.0)], segs, rock_r)
        write_obj("meshes/%s.obj" % name, pos, fac, note="a mountain's rock, 1 wide at the foot and 1 high")
        snow_ys = [0.6, 0.7, 0.8, 0.88, 0.95]

        def snow_r(t, y, r):
            line = 0.6 + 0.07 * math.sin(5 * t + phase[3]) + 0.04 * math.sin(11 * t)
            yy = max(y, line) if y == snow_ys[0] else y
            return radius(t, yy) * 1.035
        pos = []
        fac = []
        rows = []
        for y in snow_ys:
            row = []
            for j in range(segs):
                t = 2 * math.pi * j / segs
                line = 0.6 + 0.07 * math.sin(5 * t + phase[3]) + 0.04 * math.sin(11 * t)
                yy = line + (y - snow_ys[0]) / (1 - snow_ys[0]) * (1 - line)
                rr = radius(t, yy) * 1.04
                row.append(len(pos))
                pos.append((rr * math.cos(t), yy + 0.004, rr * math.sin(t)))
            rows.append(row)
        apex = len(pos)
        pos.append((0, 1.004, 0))
        rows.append([apex])
        for lo, hi in zip(rows, rows[1:]):
            for j in range(segs):
                a, b = lo[j], lo[(j + 1) % segs]
                c, d = hi[(j + 1) % len(hi)], hi[j % len(hi)]
                fac.append(_outward(pos, (a, b, c), None))
                if c != d:
                    fac.append(_outward(pos, (a, c, d), None))
        write_obj("meshes/%s_snow.obj" % name, pos, fac, note="the snow cap of " + name)


def plant_meshes():
    # A pine: three stacked cones with ragged rims, 1 wide and 1 high.
    pos, fac = [], []
    for k, (base, top, r) in enumerate(((0.0, 0.55, 0.5), (0.3, 0.8, 0.38), (0.55, 1.0, 0.26))):
        lathe([(r, base), (r * 0.55, base + 0.02), (0, top)], 9,
              lambda t, y, rr, k=k: rr * (1 + 0.12 * math.sin(3 * t + k)), positions=pos, faces=fac)
    write_obj("meshes/pine.obj", pos, fac, note="a pine's crown")
    # A broad crown: a lumpy ball; and the same ball in fewer facets, for CROWN_FAR on.
    for name, seed in (("crown_a", 5), ("crown_b", 9)):
        for suffix, bands, segs, note in (("", 6, 10, ""), ("_far", 4, 7, ", seen from afar")):
            rnd = _rand(seed)
            bumps = [0.85 + 0.3 * rnd() for _ in range(60)]
            rings = [(0, -0.5)] + [(0.5 * math.sin(math.pi * i / bands), -0.5 * math.cos(math.pi * i / bands))
                                   for i in range(1, bands)] + [(0, 0.5)]
            pos, fac = lathe(rings, segs, lambda t, y, r: r * bumps[int(t * segs / 6.2832 + segs * (y + 0.5) * 7) % 60],
                             centre=(0, 0, 0))
            for i, p in enumerate(pos):
                s = 0.92 + 0.16 * bumps[i % 60] / 1.15
                pos[i] = (p[0] * s, p[1] * s, p[2] * s)
            write_obj("meshes/%s%s.obj" % (name, suffix), pos, fac, note="a leafy crown, about 1 across" + note)
    # A rock: a flattened, knobbly lump resting on y = 0.
    rnd = _rand(21)
    bumps = [0.75 + 0.45 * rnd() for _ in range(40)]
    rings = [(0.45, 0), (0.5, 0.25), (0.4, 0.6), (0.2, 0.85), (0, 0.95)]
    pos, fac = lathe(rings, 8, lambda t, y, r: r * bumps[int(t * 8 / 6.2832 + 8 * y * 5) % 40], centre=(0, 0.4, 0))
    write_obj("meshes/rock.obj", pos, fac, note="a rock, about 1 across")
    # A spectator's head and a trunk, low so a crowd stays cheap.
    pos, fac = lathe([(0, -0.5)] + [(0.5 * math.sin(math.pi * i / 4), -0.5 * math.cos(math.pi * i / 4)) for i in range(1, 4)] + [(0, 0.5)],
                     8, centre=(0, 0, 0))
    write_obj("meshes/head.obj", pos, fac, note="a small ball")
    pos, fac = lathe([(0.5, -0.5), (0.42, 0.5), (0, 0.5)], 7)
    write_obj("meshes/trunk.obj", pos, fac, note="a tapering trunk, 1 wide and 1 high")


# The course atlas: one texture with the fence numbers (32 x 32 cells, 16 to a row) and below them
# a stripe row per pole colour pair, and a mesh per number board and per pole whose texture
# coordinates stay in their cell, so every pole and number board of a course shares one material
# (one draw per batch cell instead of one per fence).
POLE_STRIPES = [([0.85, 0.15, 0.12, 1], (214, 40, 32), (246, 246, 240)),
                ([0.1, 0.3, 0.8, 1], (28, 76, 200), (246, 246, 240)),
                ([0.95, 0.75, 0.1, 1], (240, 190, 30), (30, 110, 50)),
                ([0.95, 0.95, 0.95, 1], (246, 246, 240), (214, 40, 32)),
                ([0.15, 0.5, 0.2, 1], (36, 124, 52), (246, 246, 240)),
                ([0.9, 0.4, 0.1, 1], (232, 104, 28), (246, 246, 240))]
ATLAS_W, CELL, PER_ROW, STRIPE_ROW = 512, 32, 16, 8
NUMBER_ROWS = (max(HURDLES) + PER_ROW - 1) // PER_ROW
ATLAS_H = NUMBER_ROWS * CELL + len(POLE_STRIPES) * STRIPE_ROW
FRAME = (30, 60, 150)


def pole_mesh_name(color):
    for i, (c, _, _) in enumerate(POLE_STRIPES):
        if list(c) == list(color):
            return "pole_%d" % i
    raise ValueError("no stripes for pole colour %r" % (color,))


def pole_far(mesh):
    """A pole mesh's far version: from POLE_FAR on, its two long sides (see course_atlas)."""
    return (POLE_FAR, mesh + "_far")


def number_cell(n):
    """The atlas pixel rectangle (x0, y0) of fence number n's board."""
    return ((n - 1) % PER_ROW) * CELL, ((n - 1) // PER_ROW) * CELL


def atlas_pixel(x, y):
    if y >= NUMBER_ROWS * CELL:
        _, a, b = POLE_STRIPES[min((y - NUMBER_ROWS * CELL) // STRIPE_ROW, len(POLE_STRIPES) - 1)]
        c = a if (x * 9 // ATLAS_W) % 2 == 0 else b
        return (c[0], c[1], c[2], 255)
    n = (y // CELL) * PER_ROW + x // CELL + 1
    if n > max(HURDLES):
        return FRAME + (255,)
    text = str(n)
    cx, cy = x % CELL, y % CELL
    if cx < 2 or cy < 2 or cx >= CELL - 2 or cy >= CELL - 2:
        return FRAME + (255,)
    scale, gap = 4, 2
    width = len(text) * 3 * scale + (len(text) - 1) * gap
    left, top = (CELL - width) // 2, (CELL - 5 * scale) // 2
    for i, ch in enumerate(text):
        gx = cx - left - i * (3 * scale + gap)
        gy = cy - top
        if 0 <= gx < 3 * scale and 0 <= gy < 5 * scale and DIGITS[ch][(gy // scale) * 3 + gx // scale] == "1":
            return (20, 20, 30, 255)
    return (250, 250, 245, 255)


# The faces of a box by their outward axis, as corner indices of the box's eight corners (x
# slowest, z fastest).
BOX_FACES = {"-x": (0, 1, 3, 2), "+x": (4, 6, 7, 5), "-y": (0, 4, 5, 1), "+y": (2, 3, 7, 6), "-z": (0, 2, 6, 4),
             "+z": (1, 5, 7, 3)}
def textured_box(rel, face_uv, note, faces_kept=tuple(BOX_FACES)):
    """A unit box (like the built-in one); face_uv(face, corner) gives each corner's texture
    coordinates, the faces named by their outward axis ('-z', '+x', ...). faces_kept: the faces
    written (all six unless a far version leaves some out)."""
    corners = [(x, y, z) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    uvs, faces = [], []
    for face, q in BOX_FACES.items():
        if face not in faces_kept:
            continue
        for tri in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
            t = _outward(corners, tri, (0, 0, 0))
            ids = []
            for k in t:
                uvs.append(face_uv(face, corners[k]))
                ids.append(len(uvs) - 1)
            faces.append((t, tuple(ids)))
    write_obj(rel, corners, faces, uvs, note=note)


def course_atlas():
    png("materials/course_atlas.png", ATLAS_W, ATLAS_H, atlas_pixel)
    write("materials/course_atlas.json", {"baseColour": [1, 1, 1, 1], "texture": "course_atlas.png", "lit": True})
    for i in range(len(POLE_STRIPES)):
        v = 1 - (NUMBER_ROWS * CELL + (i + 0.5) * STRIPE_ROW) / ATLAS_H
        stripes = lambda face, c, v=v: (c[0] + 0.5, v)
        textured_box("meshes/pole_%d.obj" % i, stripes, "a striped pole, a unit box")
        # From POLE_FAR on only the long sides that face along the course: the top and underside
        # are seen edge on from a rider's height, and the ends sit against the wings' uprights.
        textured_box("meshes/pole_%d_far.obj" % i, stripes,
                     "a striped pole seen from afar, a unit box's two long sides", faces_kept=("-z", "+z"))
    for n in range(1, max(HURDLES) + 1):
        x0, y0 = number_cell(n)

        def uv(face, c, x0=x0, y0=y0):
            if face != "-z":  # seen from the approach side only; the rest is the board's frame
                return ((x0 + 0.5) / ATLAS_W, 1 - (y0 + 0.5) / ATLAS_H)
            return ((x0 + 0.5 + (c[0] + 0.5) * (CELL - 1)) / ATLAS_W, 1 - (y0 + 0.5 + (0.5 - c[1]) * (CELL - 1)) / ATLAS_H)
        textured_box("meshes/number_%d.obj" % n, uv, "fence number %d's board, a unit box" % n)


def wing_mesh():
    """A fence's wing: the upright the cups hang on (at x = 0) and a slatted wing panel reaching
    out to -x, 1 high; the part scales it to the fence. Faces nobody sees are left out: the
    undersides on the ground and the ends of the rails and slats inside the upright and the post."""
    pos, fac = [], []
    def box(cx, cy, cz, sx, sy, sz, hidden=()):
        base = len(pos)
        for x in (-0.5, 0.5):
            for y in (-0.5, 0.5):
                for z in (-0.5, 0.5):
                    pos.append((cx + x * sx, cy + y * sy, cz + z * sz))
        for face, q in BOX_FACES.items():
            if face in hidden:
                continue
            for tri in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
                fac.append(_outward(pos, tuple(base + k for k in tri), (cx, cy, cz)))
    # The tops and undersides of the rail and the slats (5 to 9 cm deep) are seen edge on from a
    # rider's height from WING_FAR on, less than a pixel high, and are left out there: the far
    # version keeps their fronts and backs.
    for name, edges, note in (("wing", (), ""), ("wing_far", ("+y", "-y"), ", seen from afar")):
        pos, fac = [], []
        box(0, 0.5, 0, 0.16, 1.0, 0.16, ("-y",))              # upright
        box(-1.0, 0.42, 0, 0.12, 0.84, 0.12, ("-y",))         # outer post
        box(-0.5, 0.86, 0, 1.05, 0.07, 0.09, ("+x",) + edges)  # top rail; its outer end shows over the post
        box(-0.5, 0.05, 0, 1.1, 0.1, 0.5, ("-y",))            # foot
        for k in range(4):                                     # slats, from post to upright
            box(-0.5, 0.2 + 0.16 * k, 0, 0.9, 0.07, 0.05, ("-x", "+x") + edges)
        write_obj("meshes/%s.obj" % name, pos, fac, note="a fence wing: upright at x 0, panel to -x" + note)
    pos, fac = [], []
    for x in (-2.26, 2.26):  # the cups a pole rests in, on the inner faces of the two uprights
        box(x, 0, 0, 0.16, 0.07, 0.22)
        box(x - 0.04 if x < 0 else x + 0.04, 0.06, 0, 0.08, 0.09, 0.22)
    write_obj("meshes/cups.obj", pos, fac, note="a pair of pole cups 4.52 apart")


def meshes():
    mountain_meshes()
    plant_meshes()
    course_atlas()
    wing_mesh()


# ---- building blocks -------------------------------------------------------------------------

def visual(mesh, color, static=True, shadow=True, material="solid", far=None):
    """far: (distance, mesh or None): from that many metres from the camera on, the coarser mesh
    is drawn instead (None: nothing), for details that are a few pixels there."""
    fields = {"mesh": mesh, "material": material, "color": color, "static": static, "castShadow": shadow}
    if far:
        fields["farDistance"] = far[0]
        if far[1]:
            fields["farMesh"] = far[1]
    return {"type": "MeshVisual", "fields": fields}


def shape(name, mesh, color, pos, scale, rot=(0, 0, 0), static=True, shadow=True, material="solid", far=None):
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [visual(mesh, color, static, shadow, material, far)]}


# From where the details go: a pole's cups (7 cm high) are 2 pixels of a 720-pixel-high view at
# CUPS_FAR metres; from CROWD_FAR on, the stands' rows are seen from about their own height, and
# the tops of the spectators' shoulders, heads and knees edge on.
CUPS_FAR = 50
CROWD_FAR = 50
# A tree's crown is drawn in fewer facets from CROWN_FAR on (some 40 pixels across there), the
# flowers under a fence (made of the same crowns, 28 cm high) from FLOWERS_FAR.
CROWN_FAR = 130
FLOWERS_FAR = 50
WING_FAR = 30
POLE_FAR = 30


GROUND_TILE = {"sand": 8.0, "grass": 16.0}  # metres one tile of the texture covers


def textured_ground(name, material, pos, size, tint=(1, 1, 1, 1), hole=None):
    """A flat rectangle of `size` (x, z) metres whose texture repeats every GROUND_TILE metres
    of the material, so the sand's rake lines and the grass's stripes keep one width on every
    plane. Writes the rectangle's mesh (named after its size) the first time it is asked for.

    `hole` (x0, x1, z0, z1, in the plane's own metres) leaves out what a higher plane covers
    anyway: every ground pixel is then rasterised once instead of once per plane stacked under
    it. The hole should stay a few metres inside the plane above, so no ray can slip under that
    plane's edge (the planes are a centimetre or two apart) and into the hole."""
    sx, sz = size
    mesh = "ground_%s_%dx%d" % (material, round(sx), round(sz))
    tile = GROUND_TILE[material]
    corners = [(-sx / 2, 0, -sz / 2), (-sx / 2, 0, sz / 2), (sx / 2, 0, -sz / 2), (sx / 2, 0, sz / 2)]
    if hole is None:
        # Both triangles face +y: cross(b - a, c - a) points up.
        faces = [(0, 1, 2), (2, 1, 3)]
    else:
        hx0, hx1, hz0, hz1 = hole
        mesh += "_hole_%dx%d" % (round(hx1 - hx0), round(hz1 - hz0))
        corners += [(hx0, 0, hz0), (hx0, 0, hz1), (hx1, 0, hz0), (hx1, 0, hz1)]
        # The frame between the outer corners 0-3 and the hole's 4-7, two triangles a side.
        faces = [_facing_up(corners, t) for t in
                 [(0, 1, 4), (4, 1, 5), (1, 3, 5), (5, 3, 7), (3, 2, 7), (7, 2, 6), (2, 0, 6), (6, 0, 4)]]
    uvs = [(x / tile, z / tile) for x, _, z in corners]
    write_obj("meshes/%s.obj" % mesh, corners, [(f, f) for f in faces], uvs,
              note="%s ground %g x %g m, its texture repeating every %g m" % (material, sx, sz, tile))
    return shape(name, mesh, list(tint), pos, (1, 1, 1), shadow=False, material=material)


def _facing_up(positions, tri):
    """The triangle of a flat ground mesh, turned if needed so that cross(b - a, c - a) points up."""
    a, b, c = (positions[i] for i in tri)
    up = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2])
    return tri if up > 0 else (tri[0], tri[2], tri[1])


def zone(name, tag, pos, size, center):
    return {"name": name, "tag": tag, "position": list(pos),
            "components": [{"type": "TriggerZone", "fields": {"size": list(size), "center": list(center)}}]}


def sound(id_, name, clip, volume, loop=False, on_begin=False, group=None):
    fields = {"clip": clip, "volume": volume}
    if loop:
        fields["loop"] = True
    if on_begin:
        fields["playOnBegin"] = True
    if group:
        fields["group"] = group  # the mixer's gain group: the effects (default) or the ambience
    return {"id": id_, "name": name, "components": [{"type": "SoundSource", "fields": fields}]}


def fence_part(height):
    """A show jump, written once per height as a part file: two wings with slatted panels, a red
    flag on the rider's right and a white one on the left, cups under both striped poles, a
    number board on the left wing, a fault zone at the poles and the hurdle zone above them.
    Instances set the pole stripes and the number, and may add a filler under the low pole.

    Riding through knocks the poles (a fault): they leave their cups and fall (LoosePole, released
    by the horse's PoleKnocker); a jump that lifts the horse clear of the top pole enters the
    hurdle zone above it and misses the fault zone."""
    h = height
    wing = h + 0.6
    top = {"name": "PoleTop", "position": [0, h, 0], "rotation": [0, 0, 0], "scale": [4.6, 0.14, 0.14],
           "components": [visual("pole_0", [1, 1, 1, 1], material="course_atlas", far=pole_far("pole_0"))]}
    low = {"name": "PoleLow", "position": [0, h * 0.55, 0], "rotation": [0, 0, 0], "scale": [4.6, 0.14, 0.14],
           "components": [visual("pole_3", [1, 1, 1, 1], material="course_atlas", far=pole_far("pole_3"))]}
    number = {"name": "Number", "position": [-3.25, 1.0, -0.1], "scale": [0.9, 0.9, 0.06],
              "components": [visual("number_1", [1, 1, 1, 1], material="course_atlas", shadow=False)]}
    top["id"], low["id"], number["id"] = "top", "low", "number"
    for pole in (top, low):
        pole["components"].append({"type": "LoosePole", "fields": {"mass": 12}})
    cup = [0.15, 0.15, 0.18, 1]
    return {"format": 1, "objects": [
        shape("WingL", "wing", [0.96, 0.96, 0.94, 1], (-2.4, 0, 0), (1.0, wing, 1.8), far=(WING_FAR, "wing_far")),
        shape("WingR", "wing", [0.96, 0.96, 0.94, 1], (2.4, 0, 0), (1.0, wing, 1.8), rot=(0, 180, 0),
              far=(WING_FAR, "wing_far")),
        shape("FlagL", "box", [0.97, 0.97, 0.97, 1], (-2.4, wing + 0.25, -0.25), (0.04, 0.4, 0.5), shadow=False),
        shape("FlagR", "box", [0.85, 0.1, 0.1, 1], (2.4, wing + 0.25, -0.25), (0.04, 0.4, 0.5), shadow=False),
        shape("CupsTop", "cups", cup, (0, h - 0.1, 0.0), (1, 1, 1), shadow=False, far=(CUPS_FAR, None)),
        shape("CupsLow", "cups", cup, (0, h * 0.55 - 0.1, 0.0), (1, 1, 1), shadow=False, far=(CUPS_FAR, None)),
        top, low,
        zone("Knock", "Fault", (0, 0, 0), (4.6, h + 0.1, 0.3), (0, (h + 0.1) / 2, 0)),
        zone("Clear", "Hurdle", (0, 0, 0), (4.6, 3.0, 0.6), (0, h + 3.1, 0)),
        number]}


def fence_part_name(height):
    return "parts/fence_%03d" % round(height * 100)


FLOWERS = [[0.92, 0.2, 0.35, 1], [0.98, 0.82, 0.15, 1], [0.95, 0.5, 0.75, 1], [0.98, 0.98, 0.95, 1]]


def filler(kind, height, k):
    """What stands under a fence's low pole (it never reaches the pole: the zones decide)."""
    low = height * 0.55
    if kind == "flowers":
        return [shape("FlowerBox", "box", [0.42, 0.28, 0.16, 1], (0, 0.15, 0), (3.8, 0.3, 0.5), shadow=False),
                shape("Flowers", "crown_b", FLOWERS[k % 4], (0, 0.36, 0), (3.7, 0.28, 0.45), shadow=False,
                      far=(FLOWERS_FAR, "crown_b_far"))]
    if kind == "wall":
        tall = min(low - 0.12, 0.5)
        return [shape("Wall", "box", [0.66, 0.3, 0.22, 1], (0, tall / 2, 0), (4.2, tall, 0.45)),
                shape("Coping", "box", [0.86, 0.84, 0.8, 1], (0, tall + 0.04, 0), (4.3, 0.08, 0.5), shadow=False)]
    if kind == "planks":
        colours = ([0.12, 0.3, 0.7, 1], [0.96, 0.96, 0.94, 1]) if k % 2 else ([0.85, 0.15, 0.12, 1], [0.96, 0.96, 0.94, 1])
        return [shape("Plank%d" % i, "box", colours[i], (0, 0.14 + 0.2 * i, 0.02), (4.3, 0.18, 0.05), shadow=False)
                for i in range(2) if 0.14 + 0.2 * i + 0.1 < low - 0.1]
    return []


def pole_fields(color):
    """A fence instance's override of a pole's MeshVisual: the stripes of that colour, near and far."""
    mesh = pole_mesh_name(color)
    return {"mesh": mesh, "farMesh": pole_far(mesh)[1]}


def jump(name, pos, heading, colors, height=1.0, number=1, dress=None):
    """One fence of a course: an instance of the fence part of that height, its poles striped in
    the given colours, with an optional filler under the low pole."""
    a, b = colors
    obj = {"name": name, "instance": fence_part_name(height), "position": list(pos), "rotation": [0, heading, 0],
           "overrides": {"@top": {"MeshVisual": pole_fields(a)},
                         "@low": {"MeshVisual": pole_fields(b)},
                         "@number": {"MeshVisual": {"mesh": "number_%d" % number}}}}
    kids = filler(dress, height, number) if dress else []
    if kids:
        obj["children"] = kids
    return obj


def tree(name, pos, height, k=0):
    """A broad tree: a tapering trunk under three lumpy crowns in two greens."""
    greens = [[0.2, 0.42, 0.16, 1], [0.26, 0.5, 0.2, 1], [0.17, 0.36, 0.14, 1]]
    g = greens[k % 3]
    g2 = greens[(k + 1) % 3]
    w = height * 0.62
    return {"name": name, "position": list(pos), "rotation": [0, (k * 47) % 360, 0], "children": [
        shape("Trunk", "trunk", [0.4, 0.29, 0.2, 1], (0, height * 0.35, 0), (0.45, height * 0.7, 0.45), shadow=False),
        shape("Crown", "crown_a", g, (0, height * 0.78, 0), (w, w * 0.85, w), far=(CROWN_FAR, "crown_a_far")),
        shape("CrownL", "crown_b", g2, (-w * 0.32, height * 0.62, 0.2), (w * 0.7, w * 0.6, w * 0.7), shadow=False,
              far=(CROWN_FAR, "crown_b_far")),
        shape("CrownR", "crown_a", g2, (w * 0.3, height * 0.66, -0.2), (w * 0.65, w * 0.6, w * 0.65), shadow=False,
              far=(CROWN_FAR, "crown_a_far"))]}


def pine(name, pos, height, k=0):
    greens = [[0.12, 0.3, 0.18, 1], [0.16, 0.36, 0.2, 1], [0.1, 0.26, 0.16, 1]]
    return {"name": name, "position": list(pos), "rotation": [0, (k * 61) % 360, 0], "children": [
        shape("Trunk", "trunk", [0.36, 0.25, 0.17, 1], (0, height * 0.1, 0), (0.35, height * 0.2, 0.35), shadow=False),
        shape("Crown", "pine", greens[k % 3], (0, height * 0.12, 0), (height * 0.42, height * 0.9, height * 0.42))]}


def rock(name, pos, size, k=0):
    greys = [[0.5, 0.49, 0.47, 1], [0.44, 0.43, 0.42, 1], [0.56, 0.53, 0.5, 1]]
    return shape(name, "rock", greys[k % 3], pos, (size, size * 0.7, size * 1.2), rot=(0, (k * 73) % 360, 0))


def mountain(name, pos, size, k=0):
    """A massif: a main peak and two shoulders, rock with snow caps, turned so no two look alike."""
    m = "mountain_a" if k % 2 == 0 else "mountain_b"
    o = "mountain_b" if k % 2 == 0 else "mountain_a"
    rock_c = [[0.46, 0.49, 0.57, 1], [0.41, 0.44, 0.52, 1]][k % 2]
    snow = [0.95, 0.96, 1.0, 1]
    parts = []
    for label_, mesh, dx, dz, s, hs in (("Main", m, 0, 0, 1.0, 1.0), ("West", o, -0.85, 0.25, 0.62, 0.7),
                                        ("East", m, 0.8, 0.15, 0.55, 0.62)):
        at = (dx * size, 0, dz * size)
        sc = (size * 1.7 * s, size * hs, size * 1.7 * s)
        parts.append(shape(label_, mesh, rock_c, at, sc, rot=(0, (k * 67 + dx * 90) % 360, 0), shadow=False))
        parts.append(shape(label_ + "Snow", mesh + "_snow", snow, at, sc, rot=(0, (k * 67 + dx * 90) % 360, 0), shadow=False))
    return {"name": name, "position": list(pos), "children": parts}


def horse_rig(n, shadow=True):
    """The horse and its rider: one skinned mesh (tools/content/make_horses.py writes it) whose bones
    the clips in content/anims/horse.json move by the paths "Body/BONE"."""
    return {"name": "Body", "components": [{"type": "SkinnedMeshVisual", "fields": {
        "mesh": HORSES[n - 1]["mesh"], "material": "solid", "castShadow": shadow}}]}


HORSES = [{"name": "Copper", "mesh": "horse_chestnut"},   # chestnut, white blaze and socks
          {"name": "Mistral", "mesh": "horse_grey"}]      # dapple grey, dark mane and tail


def ridden_horse(n, jump_height):
    hid = "horse%d" % n
    return {"id": hid, "name": "Horse%d" % n, "active": False, "components": [
        {"type": "CapsuleBody", "enabled": False, "fields": {"height": 2.2, "radius": 0.6, "center": [0, 1.1, 0],
                                                               "skinWidth": 0.02, "stepOffset": 0.3, "slopeLimit": 45}},
        {"type": "CapsuleMotor", "fields": {"gravity": 10, "jumpEnabled": True, "baseHeight": 1.9, "extraHeight": 0.4}},
        {"type": "CharacterMovement", "fields": {"Player": "@" + hid, "walkSpeed": 10, "gravity": 20, "rotSpeed": 120}},
        {"type": "Jump", "fields": {"JumpHeight": jump_height, "Gravity": 20}},
        {"type": "ClipPlayer", "fields": {"clips": "horse", "autoPlay": "IdleA"}},
        {"type": "PlayerManager"},
        {"type": "CourseGuide", "fields": {"Beacon": "@beacon", "Arrow": "@arrow%d" % n}},
        {"type": "PoleKnocker", "fields": {"Clatter": "@clatter"}},
        {"type": "Hoofbeats", "fields": {"Footfall": "@hoofbeat", "Landing": "@landing"}},
        {"type": "CrowdSounds", "fields": {"Sigh": "@sigh", "Applause": "@applause", "Chime": "@clearChime"}}],
        "children": [{"name": "Pivot", "tag": "Pivot", "position": [0, 2.2, 0]},
                     {"id": "arrow%d" % n, "name": "GuideArrow", "children": [
                         shape("Shape", "cone", [1.0, 0.84, 0.1, 0.9], (0, 0, 0.3), (1.1, 1.7, 0.08), rot=(90, 0, 0),
                               static=False, shadow=False)]},
                     {"name": "Shadow", "components": [visual("sphere", [0, 0, 0, 0], static=False, shadow=True)],
                      "scale": [0.01, 0.01, 0.01], "position": [0, 1.2, 0]},
                     horse_rig(n, shadow=False)]}


def ghost_horse():
    """The ghost of the best clear round: the horse model in its palest coat, tinted blue and
    see-through, with no collider. GhostRider moves it along the recorded path, GhostRecorder
    records the ride beside it. Its visual is off until a ghost loads."""
    return {"name": "Ghost", "components": [
        {"type": "ClipPlayer", "fields": {"clips": "horse"}},
        {"type": "GhostRecorder"},
        {"type": "GhostRider", "fields": {"Body": "@ghostBody"}}],
        "children": [{"id": "ghostBody", "name": "Body", "components": [{"type": "SkinnedMeshVisual", "enabled": False, "fields": {
            "mesh": HORSES[1]["mesh"], "material": "solid", "color": [0.8, 0.9, 1.0, 0.4], "castShadow": False}}]}]}


def display_horse(n, pos, heading, clip="IdleA", clips="horse"):
    return {"name": "ShowHorse%d" % n, "position": list(pos), "rotation": [0, heading, 0],
            "components": [{"type": "ClipPlayer", "fields": {"clips": clips, "autoPlay": clip}}],
            "children": [horse_rig(n)]}


def ground(size=1200, hole=None):
    return {"name": "Ground", "components": [{"type": "GroundPlane"}], "children": [
        textured_ground("Grass", "grass", (0, 0, 0), (size, size), hole=hole)]}


# How far inside the plane above a hole in the plane beneath stays (see textured_ground).
HOLE_INSET = 3.0


def light():
    return {"name": "Light", "components": [{"type": "SceneLight", "fields": {
        "direction": [-0.4, -1.0, 0.5], "color": [1.0, 0.96, 0.88], "ambient": [0.42, 0.45, 0.5],
        "fogColor": [0.72, 0.8, 0.88], "fogStart": 120, "fogEnd": 520}}]}


def camera(pos, rot, follow=False):
    comps = [{"type": "ViewCamera", "fields": {"fieldOfView": 55, "nearClip": 0.3, "farClip": 900, "main": True}}]
    if follow:
        comps += [{"type": "SmoothFollowCS", "fields": {"distance": 9, "height": 3.5, "heightDamping": 2, "rotationDamping": 3}},
                  {"type": "CameraRotation", "enabled": False}]
    return {"id": "camera", "name": "MainCamera", "position": list(pos), "rotation": list(rot), "components": comps}


def screenshot():
    return {"name": "ScreenShot", "components": [{"type": "ScreenShot"}]}


# ---- user interface --------------------------------------------------------------------------

def rect(anchor, offset, size, pivot=(0.5, 0.5), stretch=False):
    """Layouts here are written with y up (anchor (0, 1) is the top left); screen rectangles count
    y down from the top, so both are turned over on the way out."""
    if stretch:
        return {"type": "ScreenRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}
    a = [anchor[0], 1 - anchor[1]]
    return {"type": "ScreenRect", "fields": {"anchorMin": a, "anchorMax": a, "pivot": [pivot[0], 1 - pivot[1]],
                                             "offset": [offset[0], -offset[1]], "size": list(size)}}


def label(name, anchor, offset, text, size=(420, 60), font=32, color=(1, 1, 1, 1), id_=None, align="Centre"):
    obj = {"name": name, "components": [rect(anchor, offset, size),
           {"type": "Label", "fields": {"text": text, "font": "DejaVuSans", "fontSize": font, "color": list(color), "align": align}}]}
    if id_:
        obj["id"] = id_
    return obj


def button(name, caption, anchor, offset, bindings, size=(240, 72), id_=None, color=(0.16, 0.36, 0.62, 0.95),
           interactable=True, extra_children=(), font=30, escape=False):
    fields = {"onClick": bindings, "interactable": interactable, "color": list(color)}
    if escape:
        fields["escapeKey"] = True
    obj = {"name": name, "components": [rect(anchor, offset, size), {"type": "Panel", "fields": {"color": list(color), "cornerRadius": 14}},
                                        {"type": "PushButton", "fields": fields}],
           "children": [label("Caption", (0.5, 0.5), (0, 0), caption, size=size, font=font)] + list(extra_children)}
    if id_:
        obj["id"] = id_
    return obj


def bind(target, component, operation, argument=None):
    b = {"target": target, "component": component, "operation": operation}
    if argument is not None:
        b["argument"] = argument
    return b


def panel(name, children, id_=None, active=False, color=(0.03, 0.05, 0.1, 0.72)):
    obj = {"name": name, "active": active, "components": [rect(None, None, None, stretch=True),
           {"type": "Panel", "fields": {"color": list(color)}}], "children": children}
    if id_:
        obj["id"] = id_
    return obj


def loading(id_="loading"):
    return panel("Loading", [label("Text", (0.5, 0.5), (0, 0), "Loading...", font=44)], id_=id_, color=(0.02, 0.03, 0.06, 0.96))


def canvas(children):
    return {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"scaleMode": "Fit"}}], "children": children}


# ---- scenes ----------------------------------------------------------------------------------

def backdrop_jumps():
    return [jump("Jump%d" % i, (x, 0, z), h, ([0.85, 0.15, 0.12, 1], [0.95, 0.95, 0.95, 1]), number=i + 1)
            for i, (x, z, h) in enumerate([(0, 6, 0), (-9, 20, 25), (10, 26, -30)])] + \
           [tree("Tree%d" % i, (x, 0, z), 5 + (i % 3)) for i, (x, z) in enumerate([(-18, 30), (16, 40), (-4, 48), (25, 18), (-26, 12)])]


def menu_backdrop():
    """The menu's show ground: a fence to the right of the buttons and two far off at the sides, trees
    at the sides, so the buttons in the middle cut none of them and the horse stands clear on the
    left (the camera looks along +z from (0, 1.7, -10))."""
    red, blue = (POLE_STRIPES[0][0], [0.95, 0.95, 0.95, 1]), ([0.1, 0.3, 0.8, 1], [0.95, 0.95, 0.95, 1])
    return [jump("Jump1", (7.8, 0, 8), -15, red, number=1, dress="flowers"),
            jump("Jump2", (-40, 0, 42), 30, blue, number=2),
            jump("Jump3", (14, 0, 38), -30, red, number=3)] + \
           [tree("Tree%d" % i, (x, 0, z), 5 + (i % 3), i)
            for i, (x, z) in enumerate([(-28, 24), (-52, 60), (24, 22), (34, 50), (6, 70), (-12, 64)])]


def jump_picture():
    """A scene only for the pictures (tools/screenshots.sh): a horse at the top of its jump over a
    dressed fence on the sand, seen from the side, the grandstand behind. The game never loads it."""
    x0, x1, z0, z1 = -30, 30, -40, 40
    return {"format": 1, "objects": [
        camera((5.4, 1.4, 4.2), (-3, -128, 0)),
        env_light((-0.45, -0.8, 0.38), (1.0, 0.95, 0.84), (0.5, 0.56, 0.66), (0.76, 0.83, 0.9), 140, 600),
        ground(), screenshot(),
        textured_ground("Sand", "sand", (0, 0.02, 0), (x1 - x0, z1 - z0)),
        jump("Jump1", (0, 0, 0), 0, (POLE_STRIPES[0][0], [0.95, 0.95, 0.95, 1]), number=4, dress="flowers"),
        display_horse(1, (0, 0.85, 0.1), 0, clip="JumpTop", clips="horse_pictures"),
        grandstand("Grandstand", (-26, 0, 0), 44, 5)] + boards(x0 + 6, x1, z0, z1) + \
        [tree("Tree%d" % i, (x, 0, z), 6 + i % 3, i) for i, (x, z) in enumerate([(-40, -30), (-42, 26), (-60, 8)])]}


def main_menu():
    return {"format": 1, "objects": [
        {"id": "service", "name": "AdService", "components": [{"type": "QuorvelMonetization", "fields": {
            "BannerAdPosition": "Bottom", "MonetizationAsset": "monetization",
            "UseBannerAds": True, "UseInterstitialAds": True, "UseRewardAds": True}}]},
        {"id": "menu", "name": "Menu", "components": [{"type": "MainMenuClickListeners", "fields": {
            "Loading": "@loading", "LoadLevelName": "AnimalSelection",
            "Sprites": ["menu_dawn", "menu_meadow"], "BackgroundImage": "@banner"}}]},
        {"id": "settings", "name": "Settings", "components": [{"type": "SettingsPanel", "fields": {
            "Panel": "@settingsPanel", "SoundValue": "@soundValue", "AmbienceValue": "@ambienceValue",
            "SensitivityValue": "@sensitivityValue", "LeftHandedValue": "@leftHandedValue",
            "GhostValue": "@ghostValue", "ResetCaption": "@resetCaption"}}]},
        camera((0, 1.7, -10), (4, 0, 0)), light(), ground(), screenshot(),
        display_horse(1, (-4.5, 0, -1.5), 125)] + menu_backdrop() + [
        canvas([
            {"id": "banner", "name": "TitleBanner", "components": [rect((0.5, 1), (0, -110), (760, 150)),
                {"type": "Picture", "fields": {"sprite": "menu_dawn", "color": [1, 1, 1, 1]}}]},
            label("Title", (0.5, 1), (0, -94), "Clearround", size=(560, 90), font=72),
            label("Subtitle", (0.5, 1), (0, -150), "SHOW  JUMPING", size=(560, 40), font=28, color=(1, 0.86, 0.45, 1)),
            button("PlayButton", "Play", (0.5, 0.45), (0, 0), [bind("@menu", "MainMenuClickListeners", "PlayPressed")],
                   size=(300, 90), font=40),
            button("RateUsButton", "Rate us", (0.5, 0.45), (-170, -120), [bind("@menu", "MainMenuClickListeners", "RateUsPressed")]),
            button("MoreAppsButton", "More apps", (0.5, 0.45), (170, -120), [bind("@menu", "MainMenuClickListeners", "MoreAppsPressed")]),
            button("SettingsButton", "Settings", (0.5, 0.45), (0, -215), [bind("@settings", "SettingsPanel", "Open")],
                   size=(220, 64), font=28),
            settings_panel(),
            loading()])]}


def settings_panel():
    """The settings panel over the main menu: one row per setting (its caption, then - and + around
    its value, or one button that shows and toggles it), reset progress, and Back (Escape too).
    The SettingsPanel component on the menu's "Settings" object stores and applies each change."""
    rows_y = [0.80, 0.69, 0.58, 0.47, 0.36, 0.25]
    caption_x, value_x = -260, 190

    def caption(name, y, text):
        return label(name + "Caption", (0.5, y), (caption_x, 0), text, size=(420, 56), font=30, align="Left")

    def stepped(name, y, text, operation, value_id):
        return [caption(name, y, text),
                button(name + "Down", "-", (0.5, y), (value_x - 130, 0), [bind("@settings", "SettingsPanel", operation, -1)],
                       size=(80, 62), font=40),
                label(name + "Value", (0.5, y), (value_x, 0), "", size=(150, 56), font=32, id_=value_id),
                button(name + "Up", "+", (0.5, y), (value_x + 130, 0), [bind("@settings", "SettingsPanel", operation, 1)],
                       size=(80, 62), font=40)]

    def toggle(name, y, text, operation, value_id):
        value = label("Caption", (0.5, 0.5), (0, 0), "", size=(340, 62), font=30, id_=value_id)
        value_button = button(name + "Button", "", (0.5, y), (value_x, 0), [bind("@settings", "SettingsPanel", operation)],
                              size=(340, 62))
        value_button["children"] = [value]
        return [caption(name, y, text), value_button]

    reset = button("ResetButton", "", (0.5, rows_y[5]), (value_x, 0), [bind("@settings", "SettingsPanel", "ResetProgressPressed")],
                   size=(340, 62), color=(0.62, 0.2, 0.16, 0.95))
    reset["children"] = [label("Caption", (0.5, 0.5), (0, 0), "Reset progress", size=(340, 62), font=26, id_="resetCaption")]
    children = [label("Title", (0.5, 0.92), (0, 0), "Settings", size=(600, 80), font=54)] + \
        stepped("Sound", rows_y[0], "Sound volume", "ChangeSoundVolume", "soundValue") + \
        stepped("Ambience", rows_y[1], "Music and ambience", "ChangeAmbienceVolume", "ambienceValue") + \
        stepped("Sensitivity", rows_y[2], "Stick sensitivity", "ChangeStickSensitivity", "sensitivityValue") + \
        toggle("LeftHanded", rows_y[3], "Left-handed controls", "ToggleLeftHanded", "leftHandedValue") + \
        toggle("Ghost", rows_y[4], "Ghost of the best ride", "ToggleGhost", "ghostValue") + \
        [caption("Reset", rows_y[5], "Progress"), reset,
         button("SettingsBack", "Back", (0.5, 0.1), (0, 0), [bind("@settings", "SettingsPanel", "Close")], escape=True)]
    return panel("SettingsPanel", children, id_="settingsPanel", color=(0.03, 0.05, 0.1, 0.95))


def animal_selection():
    views = [(-7, 2.6, -7.5), (7, 2.6, -7.5)]
    return {"format": 1, "objects": [
        {"id": "selection", "name": "Selection", "components": [{"type": "AnimalSelection", "fields": {
            "Forward": "@forward", "Backward": "@backward", "LoadingScreen": "@loading",
            "PositionGameObjects": ["@view1", "@view2"], "SkyboxMaterials": ["day_clear", "day_cloudy", "day_evening"],
            "NameLabels": ["@name1", "@name2"]}}]},
        camera(views[0], (10, 0, 0)), light(), ground(), screenshot(),
        {"id": "view1", "name": "Viewpoint1", "position": list(views[0])},
        {"id": "view2", "name": "Viewpoint2", "position": list(views[1])},
        display_horse(1, (-7, 0, 0), 150), display_horse(2, (7, 0, 0), 210),
        tree("Tree1", (-16, 0, 14), 6), tree("Tree2", (15, 0, 16), 5), tree("Tree3", (0, 0, 24), 7),
        canvas([
            label("Title", (0.5, 1), (0, -70), "Choose your horse", size=(800, 80), font=52),
            label("HorseName1", (0.5, 1), (0, -135), HORSES[0]["name"], size=(500, 64), font=44, color=(1, 0.9, 0.55, 1), id_="name1"),
            label("HorseName2", (0.5, 1), (0, -135), HORSES[1]["name"], size=(500, 64), font=44, color=(1, 0.9, 0.55, 1), id_="name2"),
            button("ForwardButton", ">", (1, 0.5), (-100, 0), [bind("@selection", "AnimalSelection", "ForwardPressed")],
                   size=(110, 110), id_="forward", font=56),
            button("BackwardButton", "<", (0, 0.5), (100, 0), [bind("@selection", "AnimalSelection", "BackwardPressed")],
                   size=(110, 110), id_="backward", font=56),
            button("GoButton", "Ride", (0.5, 0), (0, 110), [bind("@selection", "AnimalSelection", "LevelLoad", 2)],
                   size=(300, 90), font=40),
            loading()])]}


def level_selection():
    buttons = []
    for i in range(10):
        col, row = i % 5, i // 5
        lock = {"name": "Lock", "components": [rect((0.5, 0.5), (0, -34), (150, 34)),
                {"type": "Label", "fields": {"text": "locked", "font": "DejaVuSans", "fontSize": 24, "color": [1, 0.85, 0.5, 1]}}]}
        # The best round of the chosen horse: its time left under the number and a rosette in the
        # top right corner, both blank until the level is won (the lock must stay child 1).
        best = label("BestTime", (0.5, 0.5), (0, -54), "", size=(160, 30), font=24, color=(1, 0.9, 0.55, 1),
                     id_="best%d" % (i + 1))
        rosette = {"id": "rosette%d" % (i + 1), "name": "Rosette", "active": False,
                   "components": [rect((0.5, 0.5), (62, 46), (44, 55)), {"type": "Picture", "fields": {"sprite": "rosette"}}]}
        buttons.append(button("Level%d" % (i + 1), str(i + 1), (0.5, 0.5), (-440 + col * 220, 90 - row * 200),
                              [bind("@levels", "levelSelection", "LevelButtonClickListner", i + 1)],
                              size=(180, 160), id_="level%d" % (i + 1), interactable=False, font=56,
                              extra_children=[lock, best, rosette]))
    return {"format": 1, "objects": [
        {"id": "levels", "name": "Levels", "components": [{"type": "levelSelection", "fields": {
            "LevelButtons": ["@level%d" % (i + 1) for i in range(10)], "LoadingScreen": "@loading",
            "BestTimeTexts": ["@best%d" % (i + 1) for i in range(10)], "Rosettes": ["@rosette%d" % (i + 1) for i in range(10)]}}]},
        camera((0, 6, -16), (14, 0, 0)), light(), ground(), screenshot()] + backdrop_jumps() + [
        canvas([label("Title", (0.5, 1), (0, -70), "Choose a course", size=(800, 80), font=52)] + buttons + [
            button("BackButton", "Back", (0, 1), (130, -70), [bind("@levels", "levelSelection", "LevelLoad", 1)], size=(200, 70)),
            loading()])]}


def course_line_up(level):
    """Where each fence of a level stands, and the start and the finish: lines along +z and -z,
    each line a U-turn to the side of the last (right, then left, ...), so the course snakes
    across the arena. Returns (fences as (x, z, heading)), start (x, z, heading), finish."""
    n = HURDLES[level - 1]
    per_line, spacing, _ = LINES[level]
    fences = []
    x, z, direction = 0.0, 0.0, 1.0
    line = 0
    while len(fences) < n:
        count = min(per_line, n - len(fences))
        for k in range(count):
            fences.append((x, z + direction * (RUN_IN + k * spacing), 0 if direction > 0 else 180))
        z += direction * (RUN_IN + (count - 1) * spacing + RUN_OUT)
        x += 2 * TURN_RADIUS
        direction = -direction
        line += 1
    lx, lz, lh = fences[-1]
    ahead = 1.0 if lh == 0 else -1.0
    finish = (lx, lz + ahead * FINISH_AFTER, lh)
    return fences, (0.0, 0.0, 0), finish


def course(level):
    """The level's fences, numbered in the order they are ridden, and the finish line."""
    _, _, height = LINES[level]
    palette = [([0.85, 0.15, 0.12, 1], [0.95, 0.95, 0.95, 1]), ([0.1, 0.3, 0.8, 1], [0.95, 0.95, 0.95, 1]),
               ([0.95, 0.75, 0.1, 1], [0.15, 0.5, 0.2, 1]), ([0.95, 0.95, 0.95, 1], [0.9, 0.4, 0.1, 1])]
    fences, _, (fx, fz, fh) = course_line_up(level)
    dress = [None, "flowers", None, "planks", "wall", "flowers", None, "planks"]
    jumps = [jump("Jump%d" % (i + 1), (x, 0, z), h, palette[(i + level) % 4], height, i + 1,
                  dress[(i * 3 + level) % len(dress)])
             for i, (x, z, h) in enumerate(fences)]
    finish = start_finish_posts("Finish", "FINISH", (fx, 0, fz), fh,
                                zone("Line", "CompleteCheck", (0, 0, 0), (6.4, 4, 0.6), (0, 2, 0)))
    start = start_finish_posts("Start", "START", (0, 0, 4), 0)
    # A ride shows one course: the others stay a plan, built only if shown.
    return {"id": "course%d" % level, "name": "Course%d" % level, "active": False, "buildOnActivation": True,
            "children": jumps + [finish, start]}


def guide_beacon():
    """What marks the next fence: a gold marker floating over its number board and a take-off strip on the ground
    before it, where a jump pressed at full stick clears the poles."""
    return {"id": "beacon", "name": "NextFence", "children": [
        shape("Marker", "cone", [1.0, 0.84, 0.1, 1], (-3.25, 2.9, -0.1), (0.9, 1.2, 0.9), rot=(180, 0, 0), static=False, shadow=False),
        shape("TakeOff", "box", [1.0, 0.9, 0.35, 0.55], (0, 0.02, -3.9), (4.2, 0.02, 2.3), static=False, shadow=False)]}


# ---- the two show grounds ----------------------------------------------------------------------

def arena_bounds(margin=10.0):
    """The ground every course of every level covers, the U-turns and the start and finish
    included, with `margin` round it: (x0, x1, z0, z1)."""
    xs, zs = [], []
    for level in range(1, 11):
        fences, start, finish = course_line_up(level)
        for x, z, _ in fences + [start, finish]:
            xs.append(x)
            zs.append(z)
    _, _, z_first, _ = (None, None, min(zs), None)
    return (min(xs) - 3.5 - margin, max(xs) + 3.5 + margin,
            min(zs) - TURN_RADIUS - margin, max(zs) + RUN_OUT + TURN_RADIUS + margin)


def env_light(sun, colour, ambient, fog, fog_start, fog_end):
    return {"name": "Light", "components": [{"type": "SceneLight", "fields": {
        "direction": list(sun), "color": list(colour), "ambient": list(ambient),
        "fogColor": list(fog), "fogStart": fog_start, "fogEnd": fog_end}}]}


def perimeter(x0, x1, z0, z1, step):
    """Points every `step` along the rectangle's sides, with the heading of the side there."""
    out = []
    for a, b, fixed, along_x in ((x0, x1, z0, True), (x0, x1, z1, True), (z0, z1, x0, False), (z0, z1, x1, False)):
        n = max(1, int((b - a) / step))
        for i in range(n):
            t = a + (i + 0.5) * (b - a) / n
            out.append(((t, fixed) if along_x else (fixed, t), 0 if along_x else 90, (b - a) / n))
    return out


BANNER_COLOURS = [([0.1, 0.28, 0.62, 1], [1.0, 0.82, 0.1, 1]), ([0.78, 0.1, 0.12, 1], [1, 1, 1, 1]),
                  ([0.1, 0.45, 0.25, 1], [1, 1, 1, 1]), ([0.98, 0.55, 0.1, 1], [0.1, 0.1, 0.15, 1]),
                  ([0.15, 0.15, 0.2, 1], [0.3, 0.75, 0.95, 1])]
SHIRTS = [[0.85, 0.15, 0.15, 1], [0.15, 0.35, 0.8, 1], [0.95, 0.85, 0.2, 1], [0.2, 0.6, 0.3, 1], [0.95, 0.95, 0.95, 1],
          [0.6, 0.25, 0.65, 1], [0.95, 0.5, 0.15, 1], [0.2, 0.2, 0.25, 1], [0.5, 0.75, 0.95, 1], [0.9, 0.45, 0.6, 1]]
SKIN = [[0.93, 0.78, 0.64, 1], [0.76, 0.56, 0.4, 1], [0.5, 0.34, 0.24, 1], [0.98, 0.85, 0.72, 1]]


def boards(x0, x1, z0, z1):
    """The arena's white boards, with a banner of a made-up sponsor's colours on every other one."""
    out = []
    for i, ((x, z), heading, length) in enumerate(perimeter(x0, x1, z0, z1, 16)):
        out.append(shape("Board%d" % i, "box", [0.95, 0.95, 0.93, 1], (x, 0.45, z), (length - 0.3, 0.9, 0.12),
                         rot=(0, heading, 0), shadow=False))
        if i % 2 == 0:
            face, mark = BANNER_COLOURS[(i // 2) % len(BANNER_COLOURS)]
            out.append({"name": "Banner%d" % i, "position": [x, 0.55, z], "rotation": [0, heading, 0], "children": [
                # A centimetre over the board it stands on, so their tops do not fight for the same pixels.
                shape("Face", "box", face, (0, 0, 0), (length * 0.55, 0.72, 0.26), shadow=False),
                shape("Mark", "box", mark, (-length * 0.12, 0, 0), (length * 0.22, 0.22, 0.3), shadow=False),
                shape("Dot", "head", mark, (length * 0.16, 0, 0), (0.45, 0.45, 0.32), shadow=False)]})
    return out


TROUSERS = [[0.16, 0.2, 0.32, 1], [0.3, 0.3, 0.32, 1], [0.62, 0.55, 0.4, 1], [0.1, 0.1, 0.12, 1], [0.35, 0.45, 0.62, 1]]
HAIR = [[0.12, 0.08, 0.05, 1], [0.35, 0.22, 0.1, 1], [0.75, 0.6, 0.3, 1], [0.55, 0.55, 0.55, 1], [0.05, 0.05, 0.05, 1]]
SEAT = [0.75, 0.16, 0.14, 1]
# Every colour of the crowd, one 4x4 cell each of content/materials/crowd.png. A face of a crowd
# mesh has the same texture coordinate at its three corners (the middle of its colour's cell), so
# it samples that one texel at any distance and the whole crowd of a stand is one mesh and one draw.
CROWD_COLOURS = SHIRTS + SKIN + TROUSERS + HAIR + [SEAT]
CROWD_CELL, CROWD_CELLS = 4, 8  # pixels a cell, cells a row


def crowd_uv(colour):
    i = CROWD_COLOURS.index(colour)
    return ((i % CROWD_CELLS + 0.5) / CROWD_CELLS, 1 - (i // CROWD_CELLS + 0.5) / CROWD_CELLS)


def crowd_pixel(x, y):
    i = (y // CROWD_CELL) * CROWD_CELLS + x // CROWD_CELL
    c = CROWD_COLOURS[i] if i < len(CROWD_COLOURS) else [1, 1, 1, 1]
    return tuple(int(round(v * 255)) for v in c)


# A stand's crowd is only ever seen from the arena, in front of it (+x) and from about the height
# of its rows: backs (-x) and undersides (-y) never face the camera, so a crowd box has at most
# these faces.
SEEN_FROM_ARENA = ("+x", "+y", "-z", "+z")


class ColouredBoxes:
    """Axis-aligned boxes gathered into one OBJ mesh, each face carrying its colour's cell."""

    def __init__(self):
        self.positions, self.uvs, self.faces = [], [], []

    def box(self, lo, hi, colour, faces=SEEN_FROM_ARENA):
        """The box from corner lo to corner hi with only the named faces (outward axes)."""
        uv = len(self.uvs)
        self.uvs.append(crowd_uv(colour))
        base = len(self.positions)
        self.positions += [(x, y, z) for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])]
        centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
        for face in faces:
            q = BOX_FACES[face]
            for tri in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
                t = _outward(self.positions, tuple(base + k for k in tri), centre)
                self.faces.append((t, (uv, uv, uv)))


def spectator_look(k):
    """The colours of spectator k's shirt, skin, trousers and hair, and how far they lean."""
    return (SHIRTS[(k * 7 + k // 3) % len(SHIRTS)], SKIN[(k * 5 + k // 7) % len(SKIN)],
            TROUSERS[(k * 3) % len(TROUSERS)], HAIR[(k * 11 + 1) % len(HAIR)], 0.03 * ((k * 13) % 5 - 2))


def seated_spectator(boxes, x, y, z, k):
    """A spectator sitting on a bench at (x, y, z) (the back of a step, y its top) facing +x: legs
    bent over the step, a shirt, a head with hair or a cap; one in six cheers with both arms up.
    Seen from the arena a spectator is a few dozen pixels tall, so each part keeps only the faces
    that show: a face that lies against another part or on the bench is left out."""
    shirt, skin, legs, hair, lean = spectator_look(k)
    seat = y + 0.42
    boxes.box((x - 0.12, seat, z - 0.2), (x + 0.3, seat + 0.15, z + 0.2), legs, ("+y",))        # thighs' top
    boxes.box((x + 0.3, y, z - 0.19), (x + 0.44, seat + 0.15, z + 0.19), legs, ("+x", "+y"))  # shins, knees
    boxes.box((x - 0.2 + lean, seat + 0.1, z - 0.21), (x + 0.08 + lean, seat + 0.68, z + 0.21), shirt)
    # The head: a face in skin under a band of hair (or a cap), the hair (or the cap) over its top
    # and its sides.
    hx = x - 0.06 + lean * 1.6
    top = shirt if k % 4 == 0 else hair
    boxes.box((hx - 0.12, seat + 0.72, z - 0.11), (hx + 0.11, seat + 0.9, z + 0.11), skin, ("+x",))
    boxes.box((hx - 0.12, seat + 0.9, z - 0.11), (hx + 0.11, seat + 1.01, z + 0.11), top, ("+x",))
    boxes.box((hx - 0.12, seat + 0.72, z - 0.11), (hx + 0.11, seat + 1.01, z + 0.11), top, ("+y", "-z", "+z"))
    if k % 4 == 0:  # the cap's peak to the arena
        boxes.box((hx + 0.11, seat + 0.93, z - 0.11), (hx + 0.2, seat + 0.97, z + 0.11), shirt, ("+x", "+y"))
    # Arms in front only: from aside, the shirt's side shows where an arm's would.
    for side in (-1, 1):
        zs = sorted((z + side * 0.21, z + side * 0.31))
        if k % 6 == 1:
            boxes.box((x - 0.1, seat + 0.6, zs[0]), (x + 0.02, seat + 1.2, zs[1]), shirt, ("+x",))
        else:
            boxes.box((x - 0.14 + lean, seat + 0.3, zs[0]), (x - 0.02 + lean, seat + 0.66, zs[1]), shirt, ("+x",))
            boxes.box((x - 0.1, seat + 0.15, zs[0]), (x + 0.26, seat + 0.27, zs[1]), skin, ("+x", "+y"))


def far_spectator(boxes, x, y, z, k):
    """seated_spectator as seen from CROWD_FAR on, where the tops of shoulders, heads and knees
    are seen edge on: the shins' fronts, the shirt's front and sides, the face, the hair (or the
    cap) in front and round the sides of the head, and the raised arms of a cheering one, in the
    same colours."""
    shirt, skin, legs, hair, lean = spectator_look(k)
    seat = y + 0.42
    front, sides = ("+x",), ("-z", "+z")
    boxes.box((x + 0.3, y, z - 0.19), (x + 0.44, seat + 0.15, z + 0.19), legs, front)
    boxes.box((x - 0.2 + lean, seat + 0.1, z - 0.21), (x + 0.08 + lean, seat + 0.68, z + 0.21), shirt, front + sides)
    hx = x - 0.06 + lean * 1.6
    top = shirt if k % 4 == 0 else hair
    boxes.box((hx - 0.12, seat + 0.72, z - 0.11), (hx + 0.11, seat + 0.9, z + 0.11), skin, front)
    boxes.box((hx - 0.12, seat + 0.9, z - 0.11), (hx + 0.11, seat + 1.01, z + 0.11), top, front)
    boxes.box((hx - 0.12, seat + 0.72, z - 0.11), (hx + 0.11, seat + 1.01, z + 0.11), top, sides)
    if k % 6 == 1:
        for side in (-1, 1):
            zs = sorted((z + side * 0.21, z + side * 0.31))
            boxes.box((x - 0.1, seat + 0.6, zs[0]), (x + 0.02, seat + 1.2, zs[1]), shirt, front)


def grandstand(name, pos, length, rows):
    """Stepped seats under a roof, facing +x, full of seated spectators in every colour. The
    benches and the spectators of a stand are one mesh (crowd_LENGTHxROWS) drawn with the crowd palette."""
    kids = []
    for r in range(rows):
        kids.append(shape("Step%d" % r, "box", [0.62, 0.64, 0.68, 1], (-1.2 * r, 0.3 + 0.3 * r, 0), (1.2, 0.6 + 0.6 * r, length),
                          shadow=False))
    back = -1.2 * rows
    kids.append(shape("Back", "box", [0.16, 0.26, 0.5, 1], (back, 2.4, 0), (0.3, 4.8 + 0.6 * rows, length + 0.4), shadow=False))
    for side, z in (("SideS", -length / 2), ("SideN", length / 2)):
        kids.append(shape(side, "box", [0.16, 0.26, 0.5, 1], (back / 2, 1.6, z), (-back + 0.6, 3.2, 0.25), shadow=False))
    kids.append(shape("Roof", "box", [0.85, 0.87, 0.9, 1], (back / 2 + 0.2, 4.4 + 0.6 * rows, 0), (-back + 2.4, 0.25, length + 1.2),
                      rot=(0, 0, -8), shadow=False))
    for z in (-length / 2, 0, length / 2):
        kids.append(shape("Post%d" % int(z), "box", [0.8, 0.8, 0.82, 1], (0.9, 2.6 + 0.3 * rows, z), (0.18, 5.2 + 0.6 * rows, 0.18),
                          shadow=False))
    mesh = "crowd_%gx%d" % (length, rows)  # stands of one size share their crowd
    for spectator, name_of, note in ((seated_spectator, mesh, ""), (far_spectator, mesh + "_far", ", seen from afar")):
        boxes = ColouredBoxes()
        per_row = int(length / 0.9)
        k = 0
        for r in range(rows):
            top = 0.6 + 0.6 * r
            x = -1.2 * r - 0.3
            # The bench's ends are inside the stand's side walls.
            boxes.box((x - 0.2, top, -length / 2 + 0.2), (x + 0.2, top + 0.42, length / 2 - 0.2), SEAT, ("+x", "+y"))
            for c in range(per_row):
                if (r * 7 + c * 3) % 11 == 0:  # a few empty seats
                    continue
                z = -length / 2 + 0.6 + c * (length - 1.2) / (per_row - 1)
                spectator(boxes, x, top, z, r * 17 + c * 5 + (c * c) % 7)
                k += 1
        write_obj("meshes/%s.obj" % name_of, boxes.positions, boxes.faces, boxes.uvs,
                  note="%d spectators and the benches of a stand %g long with %d rows%s" % (k, length, rows, note))
    kids.append(shape("Crowd", mesh, [1, 1, 1, 1], (0, 0, 0), (1, 1, 1), shadow=False, material="crowd",
                      far=(CROWD_FAR, mesh + "_far")))
    return {"name": name, "position": list(pos), "children": kids}


def judges_box(name, pos, heading):
    """A raised hut with a wide window facing the arena (+x) and a clock board on the roof."""
    return {"name": name, "position": list(pos), "rotation": [0, heading, 0], "children": [
        shape("Stilts", "box", [0.5, 0.4, 0.3, 1], (0, 0.6, 0), (3.0, 1.2, 3.6)),
        shape("Cabin", "box", [0.97, 0.96, 0.92, 1], (0, 2.3, 0), (3.2, 2.2, 3.8)),
        shape("Window", "box", [0.12, 0.2, 0.3, 1], (1.55, 2.5, 0), (0.2, 1.0, 3.0), shadow=False),
        shape("Sill", "box", [0.16, 0.3, 0.55, 1], (1.6, 1.9, 0), (0.3, 0.15, 3.6), shadow=False),
        shape("Roof", "box", [0.16, 0.3, 0.55, 1], (0, 3.55, 0), (3.8, 0.3, 4.4)),
        shape("Clock", "box", [0.1, 0.1, 0.12, 1], (0.6, 4.3, 0), (0.25, 1.0, 2.4), shadow=False),
        shape("ClockFace", "box", [1.0, 0.72, 0.15, 1], (0.75, 4.3, 0), (0.05, 0.5, 1.8), shadow=False)]}


def ring_points(x0, x1, z0, z1, gap, step, seed):
    """Places beyond the rectangle grown by `gap`, about `step` apart, a little scattered."""
    rnd = _rand(seed)
    out = []
    for (x, z), heading, _ in perimeter(x0 - gap, x1 + gap, z0 - gap, z1 + gap, step):
        dx, dz = (0, 1) if heading == 0 else (1, 0)
        sign = 1 if (z > z1 if heading == 0 else x > x1) else -1
        d = rnd() * 10
        out.append((x + dx * sign * d + (rnd() - 0.5) * 4, z + dz * sign * d + (rnd() - 0.5) * 4))
    return out


def arena_hole():
    """The part of the play scene's grass that every environment covers with a plane of its own
    (the field's sand, the valley's show ground), HOLE_INSET inside it."""
    x0, x1, z0, z1 = arena_bounds(8)
    return (x0 + HOLE_INSET, x1 - HOLE_INSET, z0 + HOLE_INSET, z1 - HOLE_INSET)


def field_environment():
    """The sand arena: boards with banners round the courses, a grandstand and the judges' box on
    the west side, trees beyond, under a warm sun with haze on the horizon."""
    x0, x1, z0, z1 = arena_bounds(8)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    kids = [env_light((-0.45, -0.8, 0.38), (1.0, 0.95, 0.84), (0.5, 0.56, 0.66), (0.76, 0.83, 0.9), 140, 600),
            textured_ground("Sand", "sand", (cx, 0.02, cz), (x1 - x0, z1 - z0)),
            textured_ground("Track", "sand", (cx, 0.015, cz), (x1 - x0 + 6, z1 - z0 + 6), tint=(0.88, 0.86, 0.84, 1),
                            hole=(x0 - cx + HOLE_INSET, x1 - cx - HOLE_INSET, z0 - cz + HOLE_INSET, z1 - cz - HOLE_INSET))]
    kids += boards(x0, x1, z0, z1)
    kids.append(grandstand("Grandstand", (x0 - 4, 0, cz - 30), 44, 5))
    kids.append(grandstand("GrandstandNorth", (cx, 0, z1 + 4), 36, 4))
    kids[-1]["rotation"] = [0, 90, 0]
    kids.append(judges_box("JudgesBox", (x0 - 5, 0, cz + 22), 0))
    for i, (x, z) in enumerate(ring_points(x0, x1, z0, z1, 14, 18, 7)):
        if x < x0 - 6 and cz - 60 < z < cz + 30:   # behind the grandstand and the judges: keep clear
            continue
        kids.append(tree("Tree%d" % i, (x, 0, z), 6 + (i * 5) % 4, i))
    return {"id": "field", "name": "Field", "active": False, "buildOnActivation": True, "children": kids}


def mountain_environment():
    """A show ground on the grass of a valley: a white rail round the courses, pines in clumps,
    rocks, and snow-capped massifs all round, with a cool light and a long blue haze."""
    x0, x1, z0, z1 = arena_bounds(8)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    kids = [env_light((0.5, -0.75, 0.42), (1.0, 0.97, 0.9), (0.48, 0.55, 0.68), (0.7, 0.78, 0.88), 160, 760),
            textured_ground("ShowGround", "grass", (cx, 0.015, cz), (x1 - x0, z1 - z0), tint=(1, 1, 0.96, 1))]
    for i, ((x, z), heading, length) in enumerate(perimeter(x0, x1, z0, z1, 12)):
        kids.append({"name": "Rail%d" % i, "position": [x, 0, z], "rotation": [0, heading, 0], "children": [
            shape("Top", "box", [0.97, 0.97, 0.95, 1], (0, 0.95, 0), (length, 0.1, 0.1), shadow=False),
            shape("Mid", "box", [0.97, 0.97, 0.95, 1], (0, 0.5, 0), (length, 0.1, 0.1), shadow=False),
            shape("Post", "box", [0.97, 0.97, 0.95, 1], (-length / 2, 0.5, 0), (0.14, 1.0, 0.14), shadow=False)]})
    for i, (x, z) in enumerate(ring_points(x0, x1, z0, z1, 12, 9, 13)):
        kids.append(pine("Pine%d" % i, (x, 0, z), 7 + (i * 7) % 6, i))
    rnd = _rand(17)
    for i, (x, z) in enumerate(ring_points(x0, x1, z0, z1, 26, 10, 29)):
        if i % 3 == 0:
            kids.append(rock("Rock%d" % i, (x, -0.1, z), 1.2 + rnd() * 2.5, i))
        else:
            kids.append(pine("PineFar%d" % i, (x, 0, z), 9 + (i * 5) % 7, i + 1))
    kids.append(judges_box("JudgesBox", (x0 - 5, 0, cz), 0))
    for i, (x, z, s) in enumerate([(-190, 420, 95), (60, 500, 125), (290, 430, 90), (-380, 160, 105), (470, 200, 100),
                                   (-300, -180, 90), (160, -300, 105), (440, -90, 85)]):
        kids.append(mountain("Massif%d" % i, (x, 0, z), s, i))
    return {"id": "mountains", "name": "Mountains", "active": False, "buildOnActivation": True, "children": kids}


def letters_board(text, width, height, back, ink):
    """A banner picture: `text` in the block font on `back`."""
    glyphs = dict(DIGITS)
    glyphs.update({"S": "111100111001111", "T": "111010010010010", "A": "010101111101101", "R": "110101110101101",
                   "F": "111100110100100", "I": "111010010010111", "N": "110101101101101", "H": "101101111101101"})
    scale = height // 8
    gap = scale
    tw = len(text) * 3 * scale + (len(text) - 1) * gap
    left, top = (width - tw) // 2, (height - 5 * scale) // 2

    def pixel(x, y):
        if y < 2 or y >= height - 2:
            return tuple(ink) + (255,)
        for i, ch in enumerate(text):
            cx = x - left - i * (3 * scale + gap)
            cy = y - top
            if 0 <= cx < 3 * scale and 0 <= cy < 5 * scale and glyphs[ch][(cy // scale) * 3 + cx // scale] == "1":
                return tuple(ink) + (255,)
        return tuple(back) + (255,)
    return pixel


def start_finish_posts(name, text, pos, heading, zone_=None):
    """Two posts with a white flag on the left and a red one on the right; the finish has a lettered
    banner over them (the start has none: the camera rides through it right behind the horse)."""
    post = [0.96, 0.96, 0.94, 1]
    kids = [shape("PostL", "box", post, (-3.3, 1.7, 0), (0.18, 3.4, 0.18)),
            shape("PostR", "box", post, (3.3, 1.7, 0), (0.18, 3.4, 0.18)),
            shape("FlagL", "box", [0.97, 0.97, 0.97, 1], (-3.3, 3.1, -0.45), (0.03, 0.55, 0.8), shadow=False),
            shape("FlagR", "box", [0.85, 0.1, 0.1, 1], (3.3, 3.1, -0.45), (0.03, 0.55, 0.8), shadow=False),
            {"name": "Banner", "position": [0, 3.65, 0], "scale": [6.8, 0.85, 0.08],
             "components": [visual("box", [1, 1, 1, 1], material="banner_" + text.lower(), shadow=False)]}]
    if not zone_:
        kids.pop()
    if zone_:
        kids.append(zone_)
    return {"name": name, "position": list(pos), "rotation": [0, heading, 0], "children": kids}


def play():
    gm_fields = {
        "FaultsText": "@faults", "HurdlesText": "@hurdles", "JumpButton": "@jumpButton",
        "LevelFailFaultText": "@failFaults", "LevelFailHurdleText": "@failHurdles", "LevelFailTimeText": "@failTime",
        "LevelSuccessFaultText": "@winFaults", "LevelSuccessHurdleText": "@winHurdles", "LevelSuccessTimeText": "@winTime",
        "LevelSuccessNewBestText": "@winNewBest",
        "LevelsGameObjects": ["@course%d" % n for n in range(1, 11)], "MainCamera": "@camera",
        "PlayerObjects": ["@horse1", "@horse2"], "PlayerPositionGameObjects": ["@start%d" % n for n in range(1, 11)],
        "WoodHitAudioSource": "@woodHit", "AchievementAudioSource": "@achievement", "BackgroundAudioSource": "@background",
        "BackgroundAudioClips": ["field_loop", "mountain_loop"], "SkyboxMaterials": ["day_clear", "day_cloudy", "day_evening"],
        "MountainSkyboxMaterial": "mountain", "EnvironmentGameObjects": ["@field", "@mountains"]}
    ms_fields = {"PauseScreen": "@pausePanel", "Buttons": "@buttons", "ObjFail": "@failPanel", "ObjSuccess": "@winPanel",
                 "Objective": "@objective", "TimeText": "@time"}
    starts = []
    for n in range(1, 11):
        _, (sx, sz, sh), _ = course_line_up(n)
        starts.append({"id": "start%d" % n, "name": "Start%d" % n, "position": [sx, 0, sz], "rotation": [0, sh, 0]})

    def results(prefix, title, ids):
        # Each number on a card of its own with its caption right under it; the numbers stay the
        # panel's own children (Hurdles, Faults, Time), as the autopilot reads them there.
        def figure(name, x, id_, caption):
            card = {"name": name + "Card", "components": [rect((0.5, 0.56), (x, 0), (230, 130)),
                    {"type": "Panel", "fields": {"color": [1, 1, 1, 0.12], "cornerRadius": 16}}]}
            return [card, label(name, (0.5, 0.56), (x, 18), "", id_=id_, size=(220, 64), font=48),
                    label(name + "Caption", (0.5, 0.56), (x, -38), caption, size=(220, 36), font=26,
                          color=(0.85, 0.9, 1, 1))]
        return [label("Title", (0.5, 0.78), (0, 0), title, size=(800, 90), font=60)] + \
            figure("Hurdles", -250, ids[0], "hurdles") + figure("Faults", 0, ids[1], "faults") + \
            figure("Time", 250, ids[2], "time") + [
                button(prefix + "Restart", "Restart", (0.5, 0.3), (-280, 0), [bind("@gm", "PauseMenuButtons", "RestartPressed")]),
                button(prefix + "Next", "Courses", (0.5, 0.3), (0, 0), [bind("@gm", "PauseMenuButtons", "Next")]),
                button(prefix + "Menu", "Menu", (0.5, 0.3), (280, 0), [bind("@gm", "PauseMenuButtons", "MainMenu")])]

    return {"format": 1, "objects": [
        {"id": "gm", "name": "GAME_MANAGER", "components": [
            {"type": "GameManager", "fields": gm_fields}, {"type": "MainScript", "fields": ms_fields},
            {"type": "PauseMenuButtons", "fields": {"PauseObj": "@pausePanel", "Loading": "@loading"}}]},
        ground(1600, hole=arena_hole()), screenshot(), ridden_horse(1, 7.5), ridden_horse(2, 7.0), ghost_horse(),
        {"name": "Courses", "children": [course(n) for n in range(1, 11)]},
        {"name": "StartMarkers", "children": starts},
        guide_beacon(),
        field_environment(),
        mountain_environment(),
        {"name": "Sounds", "children": [
            {"id": "woodHit", "name": "WoodHit", "components": [{"type": "SoundSource", "fields": {"clip": "wood_knock"}}]},
            {"id": "achievement", "name": "Achievement", "components": [{"type": "SoundSource", "fields": {"clip": "chime", "volume": 0.8}}]},
            {"id": "background", "name": "Background", "components": [{"type": "SoundSource", "fields": {"loop": True, "volume": 0.45, "group": "Ambience"}}]},
            # The ride's own sounds beside the game manager's three; the limiter of the mix keeps
            # them all together from clipping.
            sound("murmur", "Murmur", "arena_murmur", 0.3, loop=True, on_begin=True, group="Ambience"),
            sound("hoofbeat", "Hoofbeat", "hoofbeat", 0.5),
            sound("landing", "Landing", "hoof_landing", 0.8),
            sound("clatter", "Clatter", "pole_clatter", 0.8),
            sound("sigh", "Sigh", "crowd_sigh", 0.6),
            sound("applause", "Applause", "applause", 0.7),
            sound("clearChime", "ClearChime", "chime", 0.6)]},
        camera((0, 4, -10), (10, 0, 0), follow=True),
        canvas([
            label("HurdlesText", (0, 1), (150, -45), "", id_="hurdles", size=(260, 56), font=36, align="Left"),
            label("HurdlesCaption", (0, 1), (150, -82), "hurdles", size=(260, 30), font=24, align="Left"),
            label("FaultsText", (0, 1), (150, -125), "", id_="faults", size=(260, 56), font=36, align="Left"),
            label("FaultsCaption", (0, 1), (150, -162), "faults", size=(260, 30), font=24, align="Left"),
            label("TimeText", (0.5, 1), (0, -45), "", id_="time", size=(260, 60), font=44),
            {"id": "buttons", "name": "Buttons", "components": [rect(None, None, None, stretch=True),
                {"type": "HandedControls", "fields": {"Stick": "@stick", "JumpButton": "@jumpButton"}}], "children": [
                button("JumpButton", "Jump", (1, 0), (-140, 140), [bind("@gm", "GameManager", "Jump")], size=(190, 190),
                       id_="jumpButton", font=40, color=(0.75, 0.22, 0.15, 0.9)),
                button("PauseButton", "II", (1, 1), (-60, -50), [bind("@gm", "PauseMenuButtons", "Pause")], size=(80, 70),
                       escape=True),
                {"id": "stick", "name": "Stick", "components": [rect((0, 0), (170, 170), (260, 260)),
                    {"type": "OnScreenStick", "fields": {"stickName": "CharacterMove", "deadZone": 0.08, "keyboard": True}}]}]},
            panel("Objective", [
                label("Heading", (0.5, 0.7), (0, 0), "Objective", size=(600, 80), font=54),
                label("ObjectiveText", (0.5, 0.55), (0, 0), "", id_="objectiveText", size=(1000, 140), font=30),
                {"name": "Writer", "components": [{"type": "UITextTypeWriter", "fields": {"txt": "@objectiveText", "story": STORY}}]},
                button("OkButton", "OK", (0.5, 0.3), (0, 0), [bind("@gm", "GameManager", "ObjectiveOkClick")])],
                id_="objective"),
            panel("PausePanel", [label("Title", (0.5, 0.75), (0, 0), "Paused", size=(600, 90), font=60),
                                 button("ResumeButton", "Resume", (0.5, 0.5), (0, 0), [bind("@gm", "PauseMenuButtons", "ResumePressed")]),
                                 button("PauseRestart", "Restart", (0.5, 0.3), (-280, 0), [bind("@gm", "PauseMenuButtons", "RestartPressed")]),
                                 button("PauseNext", "Courses", (0.5, 0.3), (0, 0), [bind("@gm", "PauseMenuButtons", "Next")]),
                                 button("PauseMenu", "Menu", (0.5, 0.3), (280, 0), [bind("@gm", "PauseMenuButtons", "MainMenu")])],
                  id_="pausePanel"),
            panel("FailPanel", results("Fail", "Round failed", ("failHurdles", "failFaults", "failTime")), id_="failPanel"),
            # "New best!" between the figures' cards and the buttons, clear of both and far enough
            # under the figures not to read as one of their captions.
            panel("SuccessPanel", results("Win", "Clear round!", ("winHurdles", "winFaults", "winTime")) + [
                label("NewBest", (0.5, 0.56), (0, -112), "", id_="winNewBest", size=(400, 44), font=36,
                      color=(1, 0.82, 0.25, 1))], id_="winPanel"),
            loading()])]}


# A 3 x 5 pixel font for the fence numbers and the finish banner, one string of rows per digit.
DIGITS = {"0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
          "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
          "8": "111101111101111", "9": "111101111001111"}


def materials():
    for text, back, ink in (("FINISH", (20, 110, 55), (250, 250, 245)),):
        png("materials/banner_%s.png" % text.lower(), 128, 32, letters_board(text, 128, 32, back, ink))
        write("materials/banner_%s.json" % text.lower(), {"baseColour": [1, 1, 1, 1], "texture": "banner_%s.png" % text.lower(), "lit": True})
    for name, pixel in (("sand", ground_textures.sand_pixel), ("grass", ground_textures.grass_pixel)):
        png("materials/%s.png" % name, ground_textures.SIZE, ground_textures.SIZE, pixel)
        write("materials/%s.json" % name, {"baseColour": [1, 1, 1, 1], "texture": "%s.png" % name, "lit": True})
    png("materials/crowd.png", CROWD_CELL * CROWD_CELLS, CROWD_CELL * CROWD_CELLS, crowd_pixel)
    write("materials/crowd.json", {"baseColour": [1, 1, 1, 1], "texture": "crowd.png", "lit": True, "palette": True})
    write("materials/solid.json", {"baseColour": [1, 1, 1, 1], "lit": True})
    write("materials/unlit.json", {"baseColour": [1, 1, 1, 1], "lit": False})


def launch_screen(menu):
    """The first frame the game shows while it starts: the menu's title plate on the colour its 3D
    scene clears to (the fog colour of its light), so the menu then comes up around the same sky,
    with the captions the menu sets over the plate, placed as there (in the plate's menu units,
    from its centre)."""
    fog = next(c["fields"]["fogColor"] for o in menu["objects"] for c in o.get("components", [])
               if c["type"] == "SceneLight")

    def named(name):
        found = []
        def walk(o):
            if isinstance(o, dict):
                if o.get("name") == name:
                    found.append(o)
                for v in o.values():
                    walk(v)
            elif isinstance(o, list):
                for v in o:
                    walk(v)
        walk(menu["objects"])
        return found[0]

    def field(obj, kind):
        return next(c["fields"] for c in obj["components"] if c["type"] == kind)

    banner = field(named("TitleBanner"), "ScreenRect")
    texts = []
    for name in ("Title", "Subtitle"):
        obj = named(name)
        rect, label = field(obj, "ScreenRect"), field(obj, "Label")
        # Both are anchored with the banner, so their offsets differ only by their place on it
        # (y down in the written scene, as the plate's rows).
        centre = [rect["offset"][0] - banner["offset"][0], rect["offset"][1] - banner["offset"][1]]
        texts.append({"text": label["text"], "centre": centre, "pixelSize": label["fontSize"],
                      "colour": label.get("color", [1, 1, 1, 1])[:3]})
    return {"colour": fog, "image": "sprites/menu_dawn.png", "plateUnits": banner["size"],
            "texts": texts}


def pictures():
    for name in title_banner.SCHEMES:
        png("sprites/%s.png" % name, title_banner.WIDTH, title_banner.HEIGHT, title_banner.plate_pixel(name))
    png("sprites/rosette.png", 64, 80, rosette_pixel)


def rosette_pixel(x, y):
    """A ribbon rosette, the prize of a clear round: two blue tails with notched ends under a
    pleated gold ring around a blue disc with a gold button. Each pixel is the mean of 4 x 4
    samples, so the edges are smooth at any size."""
    gold, gold_dark = (250, 200, 60), (190, 135, 25)
    blue, blue_dark = (45, 95, 200), (20, 45, 120)
    cx, cy, ring = 32.0, 27.0, 26.0

    def sample(px, py):
        dx, dy = px - cx, py - cy
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        pleat = 0.5 + 0.5 * math.cos(a * 16)
        if r <= ring - 2.0 * pleat:  # the pleats' scalloped rim
            if r < 6:
                return gold
            if r < 6.8:
                return gold_dark
            if r < 15:
                return blue if r < 13.8 else blue_dark
            return gold if pleat > 0.3 else gold_dark
        # The tails hang from under the ring, spreading out, each end cut with a V notch.
        for side in (-1, 1):
            t = (py - 34) / 46
            if 0 <= t <= 1:
                off = abs(px - (cx + side * (5 + 11 * t)))
                half = 8.5
                if off <= half and py <= 80 - 9 * (1 - off / half):
                    return blue_dark if off > half - 1.5 else blue
        return None

    total, colour = 0, [0, 0, 0]
    for sy in range(4):
        for sx in range(4):
            c = sample(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)
            if c:
                total += 1
                colour = [colour[i] + c[i] for i in range(3)]
    if not total:
        return (0, 0, 0, 0)
    return tuple(int(v / total) for v in colour) + (int(255 * total / 16),)


def main():
    materials()
    meshes()
    pictures()
    for height in sorted({h for _, _, h in LINES.values()} | {1.0}):
        write("scenes/%s.json" % fence_part_name(height), fence_part(height))
    menu = main_menu()
    write("scenes/main_menu.json", menu)
    write("settings/launch_screen.json", launch_screen(menu))
    write("scenes/animal_selection.json", animal_selection())
    write("scenes/level_selection.json", level_selection())
    write("scenes/play.json", play())
    write("scenes/jump_picture.json", jump_picture())
    write("scenes/build_list.json", {"scenes": [
        {"name": "MainMenu", "index": 0, "file": "main_menu.json"},
        {"name": "AnimalSelection", "index": 1, "file": "animal_selection.json"},
        {"name": "LevelSelection", "index": 2, "file": "level_selection.json"},
        {"name": "Play", "index": 3, "file": "play.json"},
        {"name": "Demo", "index": 4, "file": "demo.json"},
        {"name": "JumpPicture", "index": 5, "file": "jump_picture.json"}]})


if __name__ == "__main__":
    main()
