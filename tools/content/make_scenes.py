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


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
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


# ---- building blocks -------------------------------------------------------------------------

def visual(mesh, color, static=True, shadow=True, material="solid"):
    return {"type": "MeshVisual", "fields": {"mesh": mesh, "material": material, "color": color,
                                             "static": static, "castShadow": shadow}}


def shape(name, mesh, color, pos, scale, rot=(0, 0, 0), static=True, shadow=True):
    return {"name": name, "position": list(pos), "rotation": list(rot), "scale": list(scale),
            "components": [visual(mesh, color, static, shadow)]}


def zone(name, tag, pos, size, center):
    return {"name": name, "tag": tag, "position": list(pos),
            "components": [{"type": "TriggerZone", "fields": {"size": list(size), "center": list(center)}}]}


def sound(id_, name, clip, volume, loop=False, on_begin=False):
    fields = {"clip": clip, "volume": volume}
    if loop:
        fields["loop"] = True
    if on_begin:
        fields["playOnBegin"] = True
    return {"id": id_, "name": name, "components": [{"type": "SoundSource", "fields": fields}]}


def fence_part(height):
    """A show jump, written once per height as a part file: two wings with a red flag on the
    rider's right and a white one on the left, two poles, a number board, a fault zone at the
    poles and the hurdle zone above them. Instances set the pole colours and the number.

    Riding through knocks the poles (a fault): they leave their cups and fall (LoosePole, released
    by the horse's PoleKnocker); a jump that lifts the horse clear of the top pole enters the
    hurdle zone above it and misses the fault zone."""
    h = height
    wing = h + 0.6
    top = shape("PoleTop", "box", [0.85, 0.15, 0.12, 1], (0, h, 0), (4.6, 0.14, 0.14))
    low = shape("PoleLow", "box", [0.95, 0.95, 0.95, 1], (0, h * 0.55, 0), (4.6, 0.14, 0.14))
    number = {"name": "Number", "position": [-3.25, 1.0, -0.1], "scale": [0.9, 0.9, 0.06],
              "components": [visual("box", [0, 0, 0, 0], material="number_1", shadow=False)]}
    top["id"], low["id"], number["id"] = "top", "low", "number"
    for pole in (top, low):
        pole["components"].append({"type": "LoosePole", "fields": {"mass": 12}})
    return {"format": 1, "objects": [
        shape("WingL", "box", [0.95, 0.95, 0.95, 1], (-2.4, wing / 2, 0), (0.3, wing, 0.3)),
        shape("WingR", "box", [0.95, 0.95, 0.95, 1], (2.4, wing / 2, 0), (0.3, wing, 0.3)),
        shape("FlagL", "box", [0.97, 0.97, 0.97, 1], (-2.4, wing + 0.25, -0.25), (0.04, 0.4, 0.5)),
        shape("FlagR", "box", [0.85, 0.1, 0.1, 1], (2.4, wing + 0.25, -0.25), (0.04, 0.4, 0.5)),
        top, low,
        zone("Knock", "Fault", (0, 0, 0), (4.6, h + 0.1, 0.3), (0, (h + 0.1) / 2, 0)),
        zone("Clear", "Hurdle", (0, 0, 0), (4.6, 3.0, 0.6), (0, h + 3.1, 0)),
        number]}


def fence_part_name(height):
    return "parts/fence_%03d" % round(height * 100)


def jump(name, pos, heading, colors, height=1.0, number=1):
    """One fence of a course: an instance of the fence part of that height."""
    a, b = colors
    return {"name": name, "instance": fence_part_name(height), "position": list(pos), "rotation": [0, heading, 0],
            "overrides": {"@top": {"MeshVisual": {"color": a}}, "@low": {"MeshVisual": {"color": b}},
                          "@number": {"MeshVisual": {"material": "number_%d" % number}}}}


def tree(name, pos, height):
    return {"name": name, "position": list(pos), "children": [
        shape("Trunk", "cylinder", [0.42, 0.3, 0.2, 1], (0, height / 2, 0), (0.5, height, 0.5)),
        shape("Crown", "sphere", [0.2, 0.45, 0.18, 1], (0, height + 1.2, 0), (3.2, 3.0, 3.2))]}


def mountain(name, pos, size):
    return {"name": name, "position": list(pos), "children": [
        shape("Rock", "cone", [0.45, 0.44, 0.47, 1], (0, size / 2, 0), (size * 1.6, size, size * 1.6)),
        shape("Snow", "cone", [0.95, 0.96, 1.0, 1], (0, size * 0.82, 0), (size * 0.55, size * 0.36, size * 0.55))]}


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


def display_horse(n, pos, heading):
    return {"name": "ShowHorse%d" % n, "position": list(pos), "rotation": [0, heading, 0],
            "components": [{"type": "ClipPlayer", "fields": {"clips": "horse", "autoPlay": "IdleA"}}],
            "children": [horse_rig(n)]}


def ground(size=1200):
    return {"name": "Ground", "components": [{"type": "GroundPlane"}], "children": [
        shape("Grass", "plane", [0.36, 0.58, 0.25, 1], (0, 0, 0), (size, 1, size), shadow=False)]}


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


def main_menu():
    return {"format": 1, "objects": [
        {"id": "service", "name": "AdService", "components": [{"type": "QuorvelMonetization", "fields": {
            "BannerAdPosition": "Bottom", "MonetizationAsset": "monetization",
            "UseBannerAds": True, "UseInterstitialAds": True, "UseRewardAds": True}}]},
        {"id": "menu", "name": "Menu", "components": [{"type": "MainMenuClickListeners", "fields": {
            "Loading": "@loading", "LoadLevelName": "AnimalSelection",
            "Sprites": ["menu_dawn", "menu_meadow"], "BackgroundImage": "@banner"}}]},
        camera((3, 3.2, -11), (8, -12, 0)), light(), ground(), screenshot(),
        display_horse(1, (-2.5, 0, 0), 35)] + backdrop_jumps() + [
        canvas([
            {"id": "banner", "name": "TitleBanner", "components": [rect((0.5, 1), (0, -110), (760, 150)),
                {"type": "Picture", "fields": {"sprite": "menu_dawn", "color": [1, 1, 1, 0.92]}}]},
            label("Title", (0.5, 1), (0, -96), "Clearround", size=(700, 90), font=72),
            label("Subtitle", (0.5, 1), (0, -150), "show jumping", size=(700, 40), font=28, color=(1, 0.95, 0.8, 1)),
            button("PlayButton", "Play", (0.5, 0.45), (0, 0), [bind("@menu", "MainMenuClickListeners", "PlayPressed")],
                   size=(300, 90), font=40),
            button("RateUsButton", "Rate us", (0.5, 0.45), (-170, -120), [bind("@menu", "MainMenuClickListeners", "RateUsPressed")]),
            button("MoreAppsButton", "More apps", (0.5, 0.45), (170, -120), [bind("@menu", "MainMenuClickListeners", "MoreAppsPressed")]),
            loading()])]}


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
                {"type": "Label", "fields": {"text": "locked", "font": "DejaVuSans", "fontSize": 22, "color": [1, 0.85, 0.5, 1]}}]}
        buttons.append(button("Level%d" % (i + 1), str(i + 1), (0.5, 0.5), (-440 + col * 220, 90 - row * 200),
                              [bind("@levels", "levelSelection", "LevelButtonClickListner", i + 1)],
                              size=(180, 160), id_="level%d" % (i + 1), interactable=False, font=56, extra_children=[lock]))
    return {"format": 1, "objects": [
        {"id": "levels", "name": "Levels", "components": [{"type": "levelSelection", "fields": {
            "LevelButtons": ["@level%d" % (i + 1) for i in range(10)], "LoadingScreen": "@loading"}}]},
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
    jumps = [jump("Jump%d" % (i + 1), (x, 0, z), h, palette[(i + level) % 4], height, i + 1)
             for i, (x, z, h) in enumerate(fences)]
    finish = {"name": "Finish", "position": [fx, 0, fz], "rotation": [0, fh, 0], "children": [
        shape("FlagL", "box", [0.97, 0.97, 0.97, 1], (-3.2, 1.5, 0), (0.2, 3.0, 0.2)),
        shape("FlagR", "box", [0.85, 0.1, 0.1, 1], (3.2, 1.5, 0), (0.2, 3.0, 0.2)),
        shape("Banner", "box", [0.1, 0.45, 0.2, 1], (0, 3.1, 0), (6.6, 0.5, 0.1)),
        zone("Line", "CompleteCheck", (0, 0, 0), (6.4, 4, 0.6), (0, 2, 0))]}
    return {"id": "course%d" % level, "name": "Course%d" % level, "active": False, "children": jumps + [finish]}


def guide_beacon():
    """What marks the next fence: a gold marker floating over its number board and a take-off strip on the ground
    before it, where a jump pressed at full stick clears the poles."""
    return {"id": "beacon", "name": "NextFence", "children": [
        shape("Marker", "cone", [1.0, 0.84, 0.1, 1], (-3.25, 2.9, -0.1), (0.9, 1.2, 0.9), rot=(180, 0, 0), static=False, shadow=False),
        shape("TakeOff", "box", [1.0, 0.9, 0.35, 0.55], (0, 0.02, -3.9), (4.2, 0.02, 2.3), static=False, shadow=False)]}


def play():
    gm_fields = {
        "FaultsText": "@faults", "HurdlesText": "@hurdles", "JumpButton": "@jumpButton",
        "LevelFailFaultText": "@failFaults", "LevelFailHurdleText": "@failHurdles", "LevelFailTimeText": "@failTime",
        "LevelSuccessFaultText": "@winFaults", "LevelSuccessHurdleText": "@winHurdles", "LevelSuccessTimeText": "@winTime",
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
    # Trees stand around the arena, clear of every course (lines run from x 0 to 54, z 0 to 215).
    trees = [tree("Tree%d" % i, (x, 0, z), 5 + i % 4) for i, (x, z) in enumerate(
        [(-22, 10), (-26, 60), (-20, 110), (-28, 170), (-24, 225), (100, 20), (106, 90), (98, 150),
         (104, 215), (40, -28), (-5, -32), (80, -30), (30, 250), (70, 246)])]
    peaks = [mountain("Peak%d" % i, (x, 0, z), s) for i, (x, z, s) in enumerate(
        [(-160, 320, 120), (60, 380, 160), (260, 300, 110), (-320, 120, 140), (420, 140, 130)])]

    def results(prefix, title, ids):
        return [label("Title", (0.5, 0.75), (0, 0), title, size=(800, 90), font=60),
                label("Hurdles", (0.5, 0.55), (-220, 0), "", id_=ids[0], size=(200, 60), font=40),
                label("Faults", (0.5, 0.55), (0, 0), "", id_=ids[1], size=(200, 60), font=40),
                label("Time", (0.5, 0.55), (220, 0), "", id_=ids[2], size=(200, 60), font=40),
                label("Legend", (0.5, 0.55), (0, -55), "hurdles          faults           time", size=(700, 40), font=24),
                button(prefix + "Restart", "Restart", (0.5, 0.3), (-280, 0), [bind("@gm", "PauseMenuButtons", "RestartPressed")]),
                button(prefix + "Next", "Courses", (0.5, 0.3), (0, 0), [bind("@gm", "PauseMenuButtons", "Next")]),
                button(prefix + "Menu", "Menu", (0.5, 0.3), (280, 0), [bind("@gm", "PauseMenuButtons", "MainMenu")])]

    return {"format": 1, "objects": [
        {"id": "gm", "name": "GAME_MANAGER", "components": [
            {"type": "GameManager", "fields": gm_fields}, {"type": "MainScript", "fields": ms_fields},
            {"type": "PauseMenuButtons", "fields": {"PauseObj": "@pausePanel", "Loading": "@loading"}}]},
        ground(1600), light(), screenshot(), ridden_horse(1, 7.5), ridden_horse(2, 7.0),
        {"name": "Courses", "children": [course(n) for n in range(1, 11)]},
        {"name": "StartMarkers", "children": starts},
        guide_beacon(),
        {"id": "field", "name": "Field", "active": False, "children": trees},
        {"id": "mountains", "name": "Mountains", "active": False, "children": peaks},
        {"name": "Sounds", "children": [
            {"id": "woodHit", "name": "WoodHit", "components": [{"type": "SoundSource", "fields": {"clip": "wood_knock"}}]},
            {"id": "achievement", "name": "Achievement", "components": [{"type": "SoundSource", "fields": {"clip": "chime", "volume": 0.8}}]},
            {"id": "background", "name": "Background", "components": [{"type": "SoundSource", "fields": {"loop": True, "volume": 0.45}}]},
            # The ride's own sounds beside the game manager's three; the limiter of the mix keeps
            # them all together from clipping.
            sound("murmur", "Murmur", "arena_murmur", 0.3, loop=True, on_begin=True),
            sound("hoofbeat", "Hoofbeat", "hoofbeat", 0.5),
            sound("landing", "Landing", "hoof_landing", 0.8),
            sound("clatter", "Clatter", "pole_clatter", 0.8),
            sound("sigh", "Sigh", "crowd_sigh", 0.6),
            sound("applause", "Applause", "applause", 0.7),
            sound("clearChime", "ClearChime", "chime", 0.6)]},
        camera((0, 4, -10), (10, 0, 0), follow=True),
        canvas([
            label("HurdlesText", (0, 1), (150, -45), "", id_="hurdles", size=(260, 56), font=36, align="Left"),
            label("HurdlesCaption", (0, 1), (150, -82), "hurdles", size=(260, 30), font=20, align="Left"),
            label("FaultsText", (0, 1), (150, -125), "", id_="faults", size=(260, 56), font=36, align="Left"),
            label("FaultsCaption", (0, 1), (150, -162), "faults", size=(260, 30), font=20, align="Left"),
            label("TimeText", (0.5, 1), (0, -45), "", id_="time", size=(260, 60), font=44),
            {"id": "buttons", "name": "Buttons", "components": [rect(None, None, None, stretch=True)], "children": [
                button("JumpButton", "Jump", (1, 0), (-140, 140), [bind("@gm", "GameManager", "Jump")], size=(190, 190),
                       id_="jumpButton", font=40, color=(0.75, 0.22, 0.15, 0.9)),
                button("PauseButton", "II", (1, 1), (-60, -50), [bind("@gm", "PauseMenuButtons", "Pause")], size=(80, 70),
                       escape=True),
                {"name": "Stick", "components": [rect((0, 0), (170, 170), (260, 260)),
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
            panel("SuccessPanel", results("Win", "Clear round!", ("winHurdles", "winFaults", "winTime")), id_="winPanel"),
            loading()])]}


# A 3 x 5 pixel font for the fence numbers, one string of rows per digit.
DIGITS = {"0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
          "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001010010010",
          "8": "111101111101111", "9": "111101111001111"}


def number_board(n):
    """A number board's picture: dark digits on white in a blue frame, 48 x 48 pixels."""
    text = str(n)
    scale, gap = 4, 3
    width = len(text) * 3 * scale + (len(text) - 1) * gap
    left, top = (48 - width) // 2, (48 - 5 * scale) // 2

    def pixel(x, y):
        if x < 3 or y < 3 or x >= 45 or y >= 45:
            return (30, 60, 150, 255)
        for i, ch in enumerate(text):
            cx = x - left - i * (3 * scale + gap)
            cy = y - top
            if 0 <= cx < 3 * scale and 0 <= cy < 5 * scale and DIGITS[ch][(cy // scale) * 3 + cx // scale] == "1":
                return (20, 20, 30, 255)
        return (250, 250, 245, 255)
    return pixel


def materials():
    write("materials/solid.json", {"baseColour": [1, 1, 1, 1], "lit": True})
    write("materials/unlit.json", {"baseColour": [1, 1, 1, 1], "lit": False})
    # One number board per fence of the longest course.
    for n in range(1, max(HURDLES) + 1):
        png("materials/number_%d.png" % n, 48, 48, number_board(n))
        write("materials/number_%d.json" % n, {"baseColour": [1, 1, 1, 1], "texture": "number_%d.png" % n, "lit": True})


def pictures():
    def dawn(x, y):
        t = y / 63
        return (int(250 - 60 * t), int(170 - 40 * t), int(90 + 60 * t), 255)
    def meadow(x, y):
        t = y / 63
        return (int(60 + 40 * t), int(110 + 60 * t), int(150 - 90 * t), 255)
    png("sprites/menu_dawn.png", 128, 64, dawn)
    png("sprites/menu_meadow.png", 128, 64, meadow)


def main():
    materials()
    pictures()
    for height in sorted({h for _, _, h in LINES.values()} | {1.0}):
        write("scenes/%s.json" % fence_part_name(height), fence_part(height))
    write("scenes/main_menu.json", main_menu())
    write("scenes/animal_selection.json", animal_selection())
    write("scenes/level_selection.json", level_selection())
    write("scenes/play.json", play())
    write("scenes/build_list.json", {"scenes": [
        {"name": "MainMenu", "index": 0, "file": "main_menu.json"},
        {"name": "AnimalSelection", "index": 1, "file": "animal_selection.json"},
        {"name": "LevelSelection", "index": 2, "file": "level_selection.json"},
        {"name": "Play", "index": 3, "file": "play.json"},
        {"name": "Demo", "index": 4, "file": "demo.json"}]})


if __name__ == "__main__":
    main()
