#!/usr/bin/env python3
"""Writes the two horses with their riders (skinned meshes) and the clips that move them.

  content/meshes/horse_chestnut.skin   chestnut with a white blaze and socks, and its rider
  content/meshes/horse_grey.skin       dapple grey with a dark mane and tail, and its rider
  content/anims/horse.json             "IdleA", "Walk", "Run" and "Jump" for both
  content/anims/horse_pictures.json    "JumpTop": the top of the jump held still, for the pictures

The body is built from swept tubes (trunk, neck, head, legs, tail, mane, rider's limbs) whose rings
follow the bones of one skeleton; the horse faces +z with its hooves on y = 0, withers at 1.65 m.
The clip names and lengths are the game's: the jump's phases and the course layout depend on
"Jump" lasting 0.6 s. Run it after changing a shape or a gait and commit what it writes:
python3 tools/content/make_horses.py
"""
import json
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
VISUAL = "Body"  # the child of the horse object that holds the skinned visual; clip tracks go below it

# ---- small vector helpers ----------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return mul(a, 1.0 / n) if n > 1e-9 else (0.0, 1.0, 0.0)


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def curve(points, n):
    """n + 1 points along a Catmull-Rom curve through `points`."""
    out = []
    segs = len(points) - 1
    for i in range(n + 1):
        u = i / n * segs
        k = min(int(u), segs - 1)
        f = u - k
        p0 = points[max(k - 1, 0)]
        p1, p2 = points[k], points[k + 1]
        p3 = points[min(k + 2, segs)]
        out.append(tuple(0.5 * (2 * b + (-a + c) * f + (2 * a - 5 * b + 4 * c - d) * f * f +
                                (-a + 3 * b - 3 * c + d) * f ** 3) for a, b, c, d in zip(p0, p1, p2, p3)))
    return out


def profile(keys, t):
    """A value at t from (t, value) keys, eased between them."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t <= t1:
            f = smooth((t - t0) / (t1 - t0))
            return v0 + (v1 - v0) * f
    return keys[-1][1]


# ---- the skeleton ------------------------------------------------------------------------------
# (name, parent, rest position in mesh space). Rest rotations are all identity, so a clip's turn
# of a bone is about the mesh's own axes: x pitches (positive tips a bone's +z end down, swings a
# hanging limb back), y turns, z rolls.

FORE_X, HIND_X = 0.17, 0.19
BONES = [
    ("Trunk", None, (0, 1.30, 0.0)),
    ("Hind", "Trunk", (0, 1.42, -0.50)),
    ("Chest", "Trunk", (0, 1.38, 0.45)),
    ("Neck1", "Chest", (0, 1.52, 0.80)),
    ("Neck2", "Neck1", (0, 1.86, 1.02)),
    ("Head", "Neck2", (0, 2.14, 1.20)),
    ("EarL", "Head", (-0.06, 2.22, 1.17)),
    ("EarR", "Head", (0.06, 2.22, 1.17)),
    ("Tail1", "Hind", (0, 1.56, -0.92)),
    ("Tail2", "Tail1", (0, 1.30, -1.04)),
    ("Tail3", "Tail2", (0, 0.98, -1.08)),
]
for side, x in (("L", -FORE_X), ("R", FORE_X)):
    BONES += [("Shoulder" + side, "Chest", (x, 1.28, 0.58)),
              ("Forearm" + side, "Shoulder" + side, (x, 0.98, 0.60)),
              ("ForeCannon" + side, "Forearm" + side, (x, 0.52, 0.62)),
              ("ForePastern" + side, "ForeCannon" + side, (x, 0.17, 0.63))]
for side, x in (("L", -HIND_X), ("R", HIND_X)):
    BONES += [("Thigh" + side, "Hind", (x, 1.40, -0.62)),
              ("Gaskin" + side, "Thigh" + side, (x, 1.02, -0.40)),
              ("HindCannon" + side, "Gaskin" + side, (x, 0.60, -0.66)),
              ("HindPastern" + side, "HindCannon" + side, (x, 0.17, -0.62))]
BONES += [("RiderHips", "Trunk", (0, 1.70, 0.20)),
          ("RiderSpine", "RiderHips", (0, 1.78, 0.20)),
          ("RiderHead", "RiderSpine", (0, 2.26, 0.22))]
for side, s in (("L", -1), ("R", 1)):
    BONES += [("RiderArm" + side, "RiderSpine", (0.19 * s, 2.16, 0.22)),
              ("RiderForearm" + side, "RiderArm" + side, (0.21 * s, 1.92, 0.30)),
              ("RiderThigh" + side, "RiderHips", (0.13 * s, 1.70, 0.18)),
              ("RiderShin" + side, "RiderThigh" + side, (0.31 * s, 1.44, 0.40))]
BONE = {name: i for i, (name, _, _) in enumerate(BONES)}
REST = {name: pos for name, _, pos in BONES}
assert len(BONES) <= 48


def local_rest(name):
    parent = BONES[BONE[name]][1]
    return sub(REST[name], REST[parent]) if parent else REST[name]


# ---- tubes -------------------------------------------------------------------------------------

class Mesh:
    def __init__(self):
        self.pos, self.col, self.bones, self.tris = [], [], [], []

    def vertex(self, p, colour, weights):
        self.pos.append(p)
        self.col.append(colour)
        self.bones.append(weights)
        return len(self.pos) - 1


def weights_along(stops, t):
    """Bone weights at t along a tube from (t, bone) stops, blended between neighbours."""
    if t <= stops[0][0]:
        return [(stops[0][1], 1.0)]
    for (t0, b0), (t1, b1) in zip(stops, stops[1:]):
        if t <= t1:
            if b0 == b1 or t1 == t0:
                return [(b1, 1.0)]
            f = smooth((t - t0) / (t1 - t0))
            return [(b0, 1 - f), (b1, f)]
    return [(stops[-1][1], 1.0)]


def tube(mesh, centres, radii, segments, colour, stops, caps=(True, True), side=(1, 0, 0), shift=None):
    """Rings around `centres`; radii(t) gives (half-width along `side`, half-depth across it),
    colour(t, angle, point) the vertex colour, stops the bone weights along the tube. A cap
    closes an end with a rounded dome. shift(t) moves a ring's centre along its depth axis."""
    n = len(centres)
    length = [0.0]
    for a, b in zip(centres, centres[1:]):
        length.append(length[-1] + math.sqrt(dot(sub(b, a), sub(b, a))))
    total = length[-1]
    rings = []  # (centre, side, up, hw, hh, t)
    for i, c in enumerate(centres):
        tangent = norm(sub(centres[min(i + 1, n - 1)], centres[max(i - 1, 0)]))
        up = norm(cross(tangent, side))
        s = cross(up, tangent)
        t = length[i] / total
        hw, hh = radii(t)
        if shift:
            c = add(c, mul(up, shift(t)))
        rings.append((c, s, up, hw, hh, t, tangent))
    # Domes: rings that close in toward a pole beyond each capped end.
    def dome(ring, direction, steps=4):
        c, s, up, hw, hh, t, tangent = ring
        reach = min(hw, hh) * 0.9
        out = []
        for k in range(1, steps + 1):
            phi = k / steps * math.pi / 2
            scale = math.cos(phi)
            out.append((add(c, mul(tangent, direction * reach * math.sin(phi))), s, up, hw * scale, hh * scale, t,
                        tangent))
        return out
    if caps[0]:
        rings = list(reversed(dome(rings[0], -1)[:-1])) + rings
    if caps[1]:
        rings = rings + dome(rings[-1], 1)[:-1]
    base = len(mesh.pos)
    for c, s, up, hw, hh, t, tangent in rings:
        w = weights_along(stops, t)
        for j in range(segments):
            a = 2 * math.pi * j / segments
            p = add(c, add(mul(s, hw * math.cos(a)), mul(up, hh * math.sin(a))))
            mesh.vertex(p, colour(t, a, p), w)
    # (side, up, tangent) is right-handed, so with the angle rising around the tangent these
    # orders face outward.
    for r in range(len(rings) - 1):
        for j in range(segments):
            a0 = base + r * segments + j
            a1 = base + r * segments + (j + 1) % segments
            b0, b1 = a0 + segments, a1 + segments
            mesh.tris += [(a0, a1, b0), (a1, b1, b0)]
    for end, ring_index in ((0, 0), (1, len(rings) - 1)):
        if not caps[end]:
            continue
        ring = rings[ring_index]
        direction = -1 if end == 0 else 1
        tip = add(ring[0], mul(ring[6], direction * max(min(ring[3], ring[4]) * 0.25, 0.004)))
        pole = mesh.vertex(tip, colour(ring[5], 0.0, tip), weights_along(stops, ring[5]))
        first = base + ring_index * segments
        for j in range(segments):
            a0, a1 = first + j, first + (j + 1) % segments
            mesh.tris.append((a1, a0, pole) if end == 0 else (a0, a1, pole))
    return base


# ---- the horse ---------------------------------------------------------------------------------

COATS = {
    "chestnut": {"coat": (0.58, 0.29, 0.13), "dark": (0.42, 0.19, 0.08), "mane": (0.46, 0.2, 0.08),
                 "hoof": (0.22, 0.19, 0.17), "pale_hoof": (0.62, 0.56, 0.46), "blaze": True,
                 "socks": ("ForeL", "HindL", "HindR"), "dapple": False},
    "grey": {"coat": (0.84, 0.84, 0.82), "dark": (0.42, 0.43, 0.45), "mane": (0.2, 0.2, 0.22),
             "hoof": (0.2, 0.2, 0.21), "pale_hoof": (0.2, 0.2, 0.21), "blaze": False, "socks": (),
             "dapple": True},
}
WHITE = (0.95, 0.94, 0.92)
TACK = (0.28, 0.16, 0.08)
PAD = (0.96, 0.96, 0.97)


def dapple(p):
    """0 in the middle of a dapple, 1 on the darker net between dapples."""
    cell = 0.13
    best = 9.0
    gx, gy, gz = (math.floor(v / cell) for v in p)
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            for dz in (-1, 0, 1):
                cx, cy, cz = gx + dx, gy + dy, gz + dz
                h = math.sin(cx * 12.9898 + cy * 78.233 + cz * 37.719) * 43758.5453
                j = (h - math.floor(h), (h * 1.7) % 1.0, (h * 2.3) % 1.0)
                q = ((cx + j[0]) * cell, (cy + j[1]) * cell, (cz + j[2]) * cell)
                best = min(best, math.sqrt(dot(sub(p, q), sub(p, q))))
    return smooth((best / cell - 0.25) / 0.45)


def coat_colour(coat, p, leg_darkening=0.0):
    c = coat["coat"]
    if coat["dapple"]:
        c = lerp(c, (0.5, 0.51, 0.53), 0.75 * dapple(p) * smooth((p[1] - 0.9) / 0.4))
    # Legs darken toward the hooves (a grey's legs most).
    dark = leg_darkening * smooth((0.9 - p[1]) / 0.5)
    c = lerp(c, coat["dark"], dark)
    # The belly a shade darker: it reads as shading from below at phone size.
    if p[1] < 1.2 and abs(p[0]) < 0.3:
        c = lerp(c, coat["dark"], 0.15 * smooth((1.2 - p[1]) / 0.25))
    return c


def build_horse(mesh, coat):
    b = BONE

    # Trunk: from behind the buttock to the breast, elliptical rings with a back line, a belly
    # line and a width along z.
    zs = [-0.98 + i * (1.96 / 22) for i in range(23)]
    top = [(-0.98, 1.46), (-0.78, 1.60), (-0.55, 1.63), (-0.2, 1.57), (0.15, 1.58), (0.45, 1.66),
           (0.7, 1.58), (0.98, 1.40)]
    bottom = [(-0.98, 1.18), (-0.78, 1.08), (-0.5, 1.03), (-0.1, 0.97), (0.35, 0.98), (0.7, 1.04),
              (0.98, 1.18)]
    width = [(-0.98, 0.17), (-0.7, 0.28), (-0.45, 0.29), (-0.1, 0.31), (0.35, 0.29), (0.75, 0.24),
             (0.98, 0.17)]
    centres = [(0, (profile(top, z) + profile(bottom, z)) / 2, z) for z in zs]
    def trunk_radii(t):
        z = -0.98 + 1.96 * t
        return profile(width, z), (profile(top, z) - profile(bottom, z)) / 2
    def trunk_colour(t, a, p):
        return coat_colour(coat, p)
    tube(mesh, centres, trunk_radii, 24, trunk_colour,
         [(0.0, b["Hind"]), (0.3, b["Hind"]), (0.5, b["Trunk"]), (0.68, b["Chest"]), (1.0, b["Chest"])])

    # Neck: rises forward from the withers and the breast to the poll, arched along its crest.
    spine = curve([(0, 1.30, 0.62), (0, 1.55, 0.88), (0, 1.88, 1.05), (0, 2.12, 1.18)], 12)
    def neck_radii(t):
        return profile([(0, 0.21), (0.5, 0.14), (1, 0.11)], t), profile([(0, 0.38), (0.45, 0.23), (1, 0.15)], t)
    tube(mesh, spine, neck_radii, 18, lambda t, a, p: coat_colour(coat, p),
         [(0.0, b["Chest"]), (0.25, b["Neck1"]), (0.6, b["Neck2"]), (0.95, b["Head"])], caps=(False, True))

    # Mane: a crest of hair along the top of the neck, and a forelock.
    crest = []
    for i in range(len(spine)):
        t = i / (len(spine) - 1)
        c = spine[i]
        tangent = norm(sub(spine[min(i + 1, len(spine) - 1)], spine[max(i - 1, 0)]))
        up = norm(cross(tangent, (1, 0, 0)))
        crest.append(add(c, mul(up, neck_radii(t)[1] * 0.9)))  # up is the crest side here
    crest = crest[3:]
    tube(mesh, crest, lambda t: (0.04, profile([(0, 0.03), (0.2, 0.08), (0.9, 0.07), (1, 0.04)], t)), 8,
         lambda t, a, p: coat["mane"], [(0.0, b["Neck1"]), (0.4, b["Neck2"]), (0.95, b["Head"])])

    # Head: from the poll forward and down to the muzzle; the jaw deep at the back.
    poll, muzzle = (0, 2.14, 1.19), (0, 1.62, 1.52)
    axis = [lerp(poll, muzzle, i / 10) for i in range(11)]
    head_dir = norm(sub(muzzle, poll))
    face = norm(cross(head_dir, (1, 0, 0)))  # toward the front of the face
    def head_radii(t):
        return (profile([(0, 0.1), (0.25, 0.115), (0.6, 0.085), (0.9, 0.075), (1, 0.065)], t),
                profile([(0, 0.13), (0.25, 0.16), (0.6, 0.1), (0.9, 0.085), (1, 0.07)], t))
    def head_colour(t, a, p):
        c = coat_colour(coat, p)
        rel = sub(p, lerp(poll, muzzle, t))
        front = dot(rel, face) / (head_radii(t)[1] + 1e-6)
        across = abs(p[0]) / (head_radii(t)[0] + 1e-6)
        if coat["blaze"] and t > 0.12 and front > 0.55 and across < 0.42 + 0.1 * t:
            c = WHITE
        if t > 0.86:
            c = lerp(c, (0.18, 0.15, 0.14), 0.7)  # soft dark muzzle and nostrils
        if 0.22 < t < 0.36 and across > 0.8 and 0.0 < front < 0.6:
            c = (0.06, 0.05, 0.05)  # the eyes
        return c
    tube(mesh, axis, head_radii, 16, head_colour, [(0.0, b["Head"])],
         shift=lambda t: -0.035 * profile([(0, 0.5), (0.3, 1.0), (0.7, 0.2), (1, 0)], t))
    # Forelock over the forehead.
    lock = [add(poll, (0, 0.02, 0.03)), lerp(poll, muzzle, 0.18)]
    tube(mesh, curve(lock, 4), lambda t: (0.05 * (1 - 0.5 * t), 0.02), 8, lambda t, a, p: coat["mane"],
         [(0.0, b["Head"])])

    # Ears: pointed, upright, a little forward.
    for side in ("L", "R"):
        base = REST["Ear" + side]
        tip = add(base, (0.02 if side == "R" else -0.02, 0.17, 0.0))
        pts = [lerp(base, tip, i / 6) for i in range(7)]
        tube(mesh, pts, lambda t: (0.035 * (1 - 0.8 * t), 0.028 * (1 - 0.8 * t)), 8,
             lambda t, a, p: coat_colour(coat, p) if not coat["dapple"] else coat["dark"], [(0.0, b["Ear" + side])],
             caps=(False, True), side=(0, 0, 1))

    # Legs: forelegs straight columns, hind legs angled at stifle and hock; a fetlock bump and a
    # hoof wider than the cannon above it.
    def leg(prefix, side, joints, radii_keys, stops, sock):
        pts = curve(joints, 22)
        def colour(t, a, p):
            c = coat_colour(coat, p, 0.9 if coat["dapple"] else 0.25)
            if sock and p[1] < 0.34 + 0.03 * math.sin(a * 3):
                c = WHITE
            if p[1] < 0.11:
                c = coat["pale_hoof"] if sock else coat["hoof"]
            return c
        tube(mesh, pts, lambda t: radii_keys(t), 10, colour, stops)

    for side, x in (("L", -FORE_X), ("R", FORE_X)):
        joints = [(x, 1.25, 0.56), (x, 0.98, 0.60), (x, 0.52, 0.62), (x, 0.17, 0.63), (x, 0.1, 0.655),
                  (x, 0.06, 0.67)]
        def fr(t):
            w = profile([(0, 0.11), (0.25, 0.085), (0.5, 0.06), (0.56, 0.052), (0.77, 0.042), (0.84, 0.05),
                         (0.9, 0.04), (0.93, 0.055), (1, 0.07)], t)
            d = profile([(0, 0.16), (0.25, 0.11), (0.5, 0.07), (0.56, 0.055), (0.77, 0.05), (0.84, 0.06),
                         (0.9, 0.045), (0.93, 0.06), (1, 0.075)], t)
            return w, d
        leg("Fore", side, joints, fr, [(0.0, b["Shoulder" + side]), (0.18, b["Shoulder" + side]),
                                        (0.24, b["Forearm" + side]), (0.5, b["Forearm" + side]),
                                        (0.56, b["ForeCannon" + side]), (0.8, b["ForeCannon" + side]),
                                        (0.86, b["ForePastern" + side])],
            ("Fore" + side) in coat["socks"])
    for side, x in (("L", -HIND_X), ("R", HIND_X)):
        joints = [(x, 1.38, -0.60), (x, 1.02, -0.42), (x, 0.60, -0.66), (x, 0.17, -0.62), (x, 0.1, -0.595),
                  (x, 0.06, -0.58)]
        def hr(t):
            w = profile([(0, 0.13), (0.2, 0.11), (0.45, 0.065), (0.55, 0.05), (0.8, 0.042), (0.86, 0.05),
                         (0.91, 0.04), (0.94, 0.055), (1, 0.068)], t)
            d = profile([(0, 0.22), (0.2, 0.16), (0.45, 0.1), (0.55, 0.06), (0.8, 0.05), (0.86, 0.06),
                         (0.91, 0.045), (0.94, 0.06), (1, 0.075)], t)
            return w, d
        leg("Hind", side, joints, hr, [(0.0, b["Thigh" + side]), (0.2, b["Thigh" + side]),
                                        (0.27, b["Gaskin" + side]), (0.47, b["Gaskin" + side]),
                                        (0.53, b["HindCannon" + side]), (0.82, b["HindCannon" + side]),
                                        (0.88, b["HindPastern" + side])],
            ("Hind" + side) in coat["socks"])

    # Tail: from the top of the croup, the dock tapering and the hair spreading to the hocks.
    pts = curve([(0, 1.56, -0.9), (0, 1.45, -1.04), (0, 1.2, -1.1), (0, 0.95, -1.12), (0, 0.68, -1.1)], 10)
    tube(mesh, pts, lambda t: (profile([(0, 0.07), (0.25, 0.055), (0.6, 0.1), (1, 0.07)], t),
                               profile([(0, 0.07), (0.25, 0.05), (0.6, 0.07), (1, 0.035)], t)), 10,
         lambda t, a, p: coat["mane"] if t > 0.06 else coat_colour(coat, p),
         [(0.0, b["Hind"]), (0.08, b["Tail1"]), (0.4, b["Tail2"]), (0.75, b["Tail3"])])

    # Saddle pad and saddle just behind the withers.
    for colour, half, lift, length in ((PAD, 0.33, 0.005, 0.52), (TACK, 0.3, 0.035, 0.36)):
        zs = [0.42 - length * i / 8 for i in range(9)]
        rows = []
        for z in zs:
            top_y = profile(top, z) + lift
            rows.append([(math.sin(a) * half, top_y - (1 - math.cos(a)) * 0.55 * (half / 0.33), z)
                         for a in [(-1 + 2 * k / 10) * 0.95 for k in range(11)]])
        base = len(mesh.pos)
        for row in rows:
            for p in row:
                mesh.vertex(p, colour, [(b["Trunk"], 1.0)])
        for r in range(len(rows) - 1):
            for k in range(10):
                a0 = base + r * 11 + k
                mesh.tris += [(a0, a0 + 1, a0 + 11), (a0 + 1, a0 + 12, a0 + 11)]


def nearest_on(points, p):
    best, bd = points[0], 1e9
    for i in range(len(points) - 1):
        a, bb = points[i], points[i + 1]
        ab = sub(bb, a)
        t = max(0.0, min(1.0, dot(sub(p, a), ab) / max(dot(ab, ab), 1e-12)))
        q = add(a, mul(ab, t))
        d = dot(sub(p, q), sub(p, q))
        if d < bd:
            best, bd = q, d
    return best


# ---- the rider ---------------------------------------------------------------------------------

JACKET = (0.1, 0.13, 0.33)
BREECHES = (0.93, 0.92, 0.87)
BOOTS = (0.05, 0.05, 0.06)
SKIN = (0.92, 0.76, 0.62)
HELMET = (0.06, 0.06, 0.08)


def limb(mesh, pts, radii, colour, stops, segments=10):
    tube(mesh, pts, radii, segments, colour, stops)


def build_rider(mesh):
    b = BONE
    # Torso: seat to shoulders, a little wider at the shoulders; white stock at the collar.
    pts = curve([(0, 1.66, 0.17), (0, 1.85, 0.19), (0, 2.05, 0.21), (0, 2.2, 0.22)], 7)
    limb(mesh, pts, lambda t: (profile([(0, 0.15), (0.4, 0.13), (0.9, 0.17), (1, 0.12)], t),
                               profile([(0, 0.12), (0.5, 0.1), (1, 0.09)], t)),
         lambda t, a, p: PAD if t > 0.93 else JACKET, [(0.0, b["RiderHips"]), (0.2, b["RiderSpine"])], 12)
    # Neck and head, the helmet over it.
    pts = [(0, 2.2, 0.22), (0, 2.3, 0.23)]
    limb(mesh, pts, lambda t: (0.05, 0.05), lambda t, a, p: SKIN, [(0.0, b["RiderHead"])], 8)
    pts = curve([(0, 2.27, 0.24), (0, 2.37, 0.25), (0, 2.47, 0.24)], 8)
    limb(mesh, pts, lambda t: (0.09 * math.sin(0.3 + 2.5 * t), 0.1 * math.sin(0.3 + 2.5 * t)),
         lambda t, a, p: HELMET if p[1] > 2.39 or (p[1] > 2.36 and p[2] < 0.2) else SKIN, [(0.0, b["RiderHead"])], 14)
    # Helmet peak.
    pts = [(0, 2.4, 0.3), (0, 2.39, 0.37)]
    limb(mesh, pts, lambda t: (0.07, 0.012), lambda t, a, p: HELMET, [(0.0, b["RiderHead"])], 8)
    for side, s in (("L", -1), ("R", 1)):
        # Arms: shoulder to elbow, forearm to the hands at the withers.
        pts = [REST["RiderArm" + side], REST["RiderForearm" + side], (0.08 * s, 1.86, 0.52)]
        pts = curve(pts, 7)
        limb(mesh, pts, lambda t: (profile([(0, 0.05), (1, 0.035)], t),) * 2,
             lambda t, a, p: BOOTS if t > 0.9 else JACKET,
             [(0.0, b["RiderArm" + side]), (0.42, b["RiderArm" + side]), (0.55, b["RiderForearm" + side])], 8)
        # Legs: thigh down along the flank to the knee, the boot down and back to the stirrup.
        pts = curve([REST["RiderThigh" + side], REST["RiderShin" + side], (0.32 * s, 1.05, 0.26),
                     (0.31 * s, 0.99, 0.36)], 10)
        limb(mesh, pts, lambda t: (profile([(0, 0.08), (0.35, 0.06), (0.5, 0.055), (0.9, 0.045), (1, 0.04)], t),
                                   profile([(0, 0.09), (0.35, 0.065), (0.5, 0.06), (0.9, 0.05), (1, 0.04)], t)),
             lambda t, a, p: BREECHES if t < 0.38 else BOOTS,
             [(0.0, b["RiderThigh" + side]), (0.3, b["RiderThigh" + side]), (0.4, b["RiderShin" + side])], 10)


# ---- writing the mesh --------------------------------------------------------------------------

def vertex_normals(mesh):
    normals = [(0.0, 0.0, 0.0)] * len(mesh.pos)
    acc = [[0.0, 0.0, 0.0] for _ in mesh.pos]
    for a, b, c in mesh.tris:
        n = cross(sub(mesh.pos[b], mesh.pos[a]), sub(mesh.pos[c], mesh.pos[a]))
        for i in (a, b, c):
            acc[i][0] += n[0]
            acc[i][1] += n[1]
            acc[i][2] += n[2]
    for i, n in enumerate(acc):
        normals[i] = norm(tuple(n))
    return normals


def pack_weights(weights):
    weights = sorted(weights, key=lambda w: -w[1])[:4]
    total = sum(w for _, w in weights)
    bones = [bone for bone, _ in weights] + [0] * (4 - len(weights))
    q = [int(round(w / total * 255)) for _, w in weights] + [0] * (4 - len(weights))
    q[0] += 255 - sum(q)
    return bones, q


def write_skin(path, mesh):
    normals = vertex_normals(mesh)
    out = bytearray(b"CRSKIN1\0")
    out += struct.pack("<III", len(BONES), len(mesh.pos), 3 * len(mesh.tris))
    for name, parent, _ in BONES:
        p = local_rest(name)
        out += struct.pack("<B", len(name)) + name.encode() + struct.pack("<i", BONE[parent] if parent else -1)
        out += struct.pack("<3f4f", p[0], p[1], p[2], 0.0, 0.0, 0.0, 1.0)
    for p, n, c, w in zip(mesh.pos, normals, mesh.col, mesh.bones):
        bones, q = pack_weights(w)
        rgba = [int(round(max(0.0, min(1.0, v)) * 255)) for v in c] + [255]
        out += struct.pack("<6f", *p, *n) + bytes(rgba[:4]) + bytes(bones) + bytes(q)
    for tri in mesh.tris:
        # The renderer's winding: cross(b - a, c - a) points out of the surface.
        out += struct.pack("<3I", *tri)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)
    return len(mesh.tris)


# ---- the clips ---------------------------------------------------------------------------------
# A pose is {bone: (x, y, z) degrees} plus an optional trunk offset; clips are sampled poses.

def leg_swing(phase, stance, reach, lift):
    """(swing angle, flex) of a leg at `phase` (0..1, 0 = hoof strikes the ground): during the
    stance the hoof moves back from +reach to -reach on the ground, then it lifts (flex) and
    swings forward again."""
    if phase < stance:
        u = phase / stance
        return reach * (1 - 2 * u), 0.0
    u = (phase - stance) / (1 - stance)
    return -reach + 2 * reach * smooth(u), lift * math.sin(math.pi * min(1.0, u * 1.15))


def fore(pose, side, swing, flex):
    # Negative x swings a hanging limb forward; the knee folds the cannon back under it.
    pose["Forearm" + side] = (-swing - 0.25 * flex, 0, 0)
    pose["ForeCannon" + side] = (flex * 1.3, 0, 0)
    pose["ForePastern" + side] = (flex * 0.6 - 0.25 * swing, 0, 0)


def hind(pose, side, swing, flex):
    pose["Thigh" + side] = (-swing * 0.8 - 0.4 * flex, 0, 0)
    pose["Gaskin" + side] = (flex * 0.9, 0, 0)
    pose["HindCannon" + side] = (-flex * 0.9 + 0.3 * swing, 0, 0)
    pose["HindPastern" + side] = (flex * 0.5 - 0.2 * swing, 0, 0)


def walk_pose(p):
    pose = {}
    # Four beats: left hind, left fore, right hind, right fore.
    for side, leg, offset in (("L", hind, 0.0), ("L", fore, 0.25), ("R", hind, 0.5), ("R", fore, 0.75)):
        swing, flex = leg_swing((p - offset) % 1.0, 0.62, 16, 40)
        leg(pose, side, swing, flex)
    nod = math.sin(2 * math.pi * 2 * p)
    pose["Neck1"] = (3 * nod, 0, 0)
    pose["Head"] = (2 * nod, 0, 0)
    pose["Trunk"] = (0.8 * math.sin(2 * math.pi * 2 * p + 1), 0, 1.2 * math.sin(2 * math.pi * p))
    pose["Tail1"] = (0, 6 * math.sin(2 * math.pi * p), 0)
    pose["Tail2"] = (0, 8 * math.sin(2 * math.pi * p - 0.8), 0)
    pose["RiderHips"] = (2 * nod, 0, -1.5 * math.sin(2 * math.pi * p))
    pose["RiderSpine"] = (4 - 2 * nod, 0, 0)
    rider_hands(pose, 0)
    offset = (0, 0.015 * math.cos(2 * math.pi * 2 * p), 0)
    return pose, offset


def run_pose(p):
    pose = {}
    # Canter on the right lead: left hind; right hind with left fore; right fore; then all four
    # off the ground.
    stance = 0.36
    for side, leg, offset in (("L", hind, 0.0), ("R", hind, 0.13), ("L", fore, 0.15), ("R", fore, 0.3)):
        swing, flex = leg_swing((p - offset) % 1.0, stance, 30, 75)
        leg(pose, side, swing, flex)
    rock = math.sin(2 * math.pi * (p - 0.1))
    pose["Trunk"] = (-5 * rock, 0, 0)
    pose["Neck1"] = (8 * rock, 0, 0)
    pose["Neck2"] = (3 * rock, 0, 0)
    pose["Head"] = (4 * rock, 0, 0)
    pose["Tail1"] = (-12 + 8 * rock, 0, 0)
    pose["Tail2"] = (-8 + 10 * math.sin(2 * math.pi * (p - 0.25)), 0, 0)
    pose["EarL"] = pose["EarR"] = (-10, 0, 0)
    # The rider in a light seat, going with the horse's rocking.
    pose["RiderHips"] = (6 + 8 * rock, 0, 0)
    pose["RiderSpine"] = (16 - 6 * rock, 0, 0)
    pose["RiderHead"] = (-12, 0, 0)
    rider_hands(pose, 18 + 6 * rock)
    # Up through the moment of suspension (after the leading fore leaves the ground), down as
    # the left hind lands.
    lift = 0.11 * max(0.0, math.sin(math.pi * ((p - 0.62) % 1.0) / 0.42)) if (p - 0.62) % 1.0 < 0.42 else 0.0
    offset = (0, lift - 0.03, 0)
    return pose, offset


def rider_hands(pose, forward):
    for side in ("L", "R"):
        pose["RiderArm" + side] = (-forward, 0, 0)
        pose["RiderForearm" + side] = (-0.4 * forward, 0, 0)


def jump_pose(p):
    """p from 0 (take-off) to 1 (landing). Exaggerated so that it reads at phone size from the
    chase camera behind and above: the knees come up to the chest and splay a little so they show
    beside it, the hind legs trail out behind with the soles of the hooves turned up, the back
    rounds and the rider's chest goes down over the neck."""
    pose = {}
    # Nose up at take-off, level over the top, nose down to land.
    up = profile([(0.0, 0.0), (0.12, -22.0), (0.35, -6.0), (0.55, 4.0), (0.8, 18.0), (1.0, 0.0)], p)
    pose["Trunk"] = (up, 0, 0)
    # The rounded back: the withers and the croup both drop about the middle of the trunk.
    arch = profile([(0.0, 0.0), (0.2, 0.6), (0.35, 1.0), (0.7, 1.0), (0.9, 0.0), (1.0, 0.0)], p)
    pose["Chest"] = (9 * arch, 0, 0)
    pose["Hind"] = (-9 * arch, 0, 0)
    # Forelegs leave first and fold tight, knees up to the chest; they reach forward for the
    # landing.
    fold = profile([(0.0, 0.0), (0.1, 0.8), (0.22, 1.0), (0.66, 1.0), (0.86, 0.0), (1.0, 0.0)], p)
    reach = profile([(0.0, 0.0), (0.66, 0.0), (0.86, 1.0), (1.0, 0.0)], p)
    for side, out in (("L", -1), ("R", 1)):
        pose["Forearm" + side] = (-112 * fold - 30 * reach, 0, 8 * out * fold)
        pose["ForeCannon" + side] = (150 * fold, 0, 0)
        pose["ForePastern" + side] = (45 * fold, 0, 0)
    # Hind legs push off together, stretch out behind and stay trailing, hocks open and soles
    # up, while the forehand goes down; they swing under only for the landing.
    trail = profile([(0.0, 0.6), (0.15, 0.9), (0.3, 1.0), (0.72, 1.0), (0.92, 0.0), (1.0, 0.0)], p)
    hock = profile([(0.0, 0.0), (0.2, 0.0), (0.4, 1.0), (0.75, 1.0), (0.92, 0.0)], p)
    for side, out in (("L", -1), ("R", 1)):
        pose["Thigh" + side] = (58 * trail, 0, 7 * out * trail)
        pose["Gaskin" + side] = (14 * trail + 22 * hock, 0, 0)
        pose["HindCannon" + side] = (12 * trail - 10 * hock, 0, 0)
        pose["HindPastern" + side] = (35 * trail + 25 * hock, 0, 0)
    # The bascule: the neck stretches forward and down over the fence, the nose out.
    stretch = profile([(0.0, 0.0), (0.12, -8.0), (0.4, 30.0), (0.75, 18.0), (1.0, 0.0)], p)
    pose["Neck1"] = (stretch, 0, 0)
    pose["Neck2"] = (0.5 * stretch, 0, 0)
    pose["Head"] = (-0.2 * stretch, 0, 0)
    pose["Tail1"] = (-35 * trail, 0, 0)
    pose["Tail2"] = (-20 * trail, 0, 0)
    pose["Tail3"] = (-10 * trail, 0, 0)
    pose["EarL"] = pose["EarR"] = (-18, 0, 0)
    # The rider folds forward, chest down over the neck, hands following the mouth, seat out
    # of the saddle and heels down, and sits up to land.
    lean = profile([(0.0, 12.0), (0.12, 55.0), (0.62, 68.0), (0.9, 25.0), (1.0, 0.0)], p)
    pose["RiderHips"] = (lean * 0.4, 0, 0)
    pose["RiderSpine"] = (lean * 0.75, 0, 0)
    pose["RiderHead"] = (-lean * 0.8, 0, 0)
    rider_hands(pose, 30 + lean * 1.0)
    for side in ("L", "R"):
        pose["RiderThigh" + side] = (-lean * 0.25, 0, 0)
        pose["RiderShin" + side] = (12 + lean * 0.2, 0, 0)
    offset = (0, 0.0, -0.06 * smooth(p * 4) * (1 - smooth((p - 0.8) * 5)))
    return pose, offset


def idle_pose(p):
    pose = {}
    breath = math.sin(2 * math.pi * p * 2)  # two breaths in the three seconds
    pose["Chest"] = (0.8 * breath, 0, 0)
    pose["Hind"] = (-0.5 * breath, 0, 0)
    pose["Neck1"] = (4 + 2 * math.sin(2 * math.pi * p), 0, 0)
    pose["Head"] = (3 * math.sin(2 * math.pi * p + 1), 4 * math.sin(2 * math.pi * p), 0)
    # Ears turn to a sound and back; the tail swishes once.
    flick = profile([(0.0, 0), (0.3, 0), (0.38, 1), (0.6, 1), (0.7, 0), (1.0, 0)], p)
    pose["EarL"] = (-10 * flick, -25 * flick, 0)
    pose["EarR"] = (5 * flick, 10 * flick, 0)
    swish = profile([(0.0, 0), (0.55, 0), (0.68, 1), (0.8, -0.7), (0.92, 0), (1.0, 0)], p)
    pose["Tail1"] = (-4, 18 * swish, 0)
    pose["Tail2"] = (0, 25 * swish, 0)
    pose["Tail3"] = (0, 20 * swish, 0)
    # Resting a hind leg: the hip drops a little and the hoof tips on its toe.
    pose["HindPasternR"] = (-18, 0, 0)
    pose["HindCannonR"] = (-8, 0, 0)
    pose["GaskinR"] = (10, 0, 0)
    pose["RiderSpine"] = (2 + 1.5 * breath, 0, 0)
    pose["RiderHead"] = (0, 8 * math.sin(2 * math.pi * p), 0)
    rider_hands(pose, 0)
    return pose, (0, 0.004 * breath, 0)


ANIMATED = [name for name, _, _ in BONES]


def euler_to_quat(deg):
    # The game's order: z first, then x, then y (q = qy * qx * qz).
    def axis(a, v):
        h = math.radians(a) / 2
        return (math.cos(h), v[0] * math.sin(h), v[1] * math.sin(h), v[2] * math.sin(h))
    def qmul(a, b):
        w1, x1, y1, z1 = a
        w2, x2, y2, z2 = b
        return (w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2, w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
                w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2, w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2)
    return qmul(qmul(axis(deg[1], (0, 1, 0)), axis(deg[0], (1, 0, 0))), axis(deg[2], (0, 0, 1)))


def clip(name, length, wrap, pose_fn, keys):
    samples = []
    for k in range(keys + 1):
        p = k / keys
        pose, offset = pose_fn(p if wrap == "hold" else p % 1.0)
        samples.append((round(p * length, 4), pose, offset))
    tracks = []
    for bone in ANIMATED:
        track = {"target": VISUAL + "/" + bone}
        track["rotation"] = [{"t": t, "euler": [round(v, 2) for v in pose.get(bone, (0, 0, 0))]}
                             for t, pose, _ in samples]
        if bone == "Trunk":
            rest = REST["Trunk"]
            track["position"] = [{"t": t, "value": [round(rest[i] + off[i], 4) for i in range(3)]}
                                 for t, _, off in samples]
        tracks.append(track)
    return {"name": name, "length": length, "wrap": wrap, "tracks": tracks}


def write_clips(path):
    clips = [clip("IdleA", 3.0, "loop", idle_pose, 24), clip("Walk", 1.0, "loop", walk_pose, 16),
             clip("Run", 0.6, "loop", run_pose, 16), clip("Jump", 0.6, "hold", jump_pose, 18)]
    write_clip_file(path, clips)
    # The top of the jump, held: only the picture scene of a horse over a fence plays it, so it
    # lives in a file of its own beside the game's four clips.
    write_clip_file(os.path.join(os.path.dirname(path), "horse_pictures.json"),
                    [clip("JumpTop", 1.0, "loop", lambda p: jump_pose(0.42), 1)])


def write_clip_file(path, clips):
    with open(path, "w") as f:
        json.dump({"version": 1, "clips": clips}, f, separators=(",", ":"))
        f.write("\n")


def main():
    for coat in ("chestnut", "grey"):
        mesh = Mesh()
        build_horse(mesh, COATS[coat])
        horse_triangles = len(mesh.tris)
        build_rider(mesh)
        total = write_skin(os.path.join(ROOT, "meshes", "horse_%s.skin" % coat), mesh)
        print("horse_%s: %d triangles (%d horse, %d rider), %d vertices, %d bones" %
              (coat, total, horse_triangles, total - horse_triangles, len(mesh.pos), len(BONES)))
    write_clips(os.path.join(ROOT, "anims", "horse.json"))


if __name__ == "__main__":
    main()
