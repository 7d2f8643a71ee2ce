"""Pixels of the main menu's title plate: a rounded plate with a deep two-tone gradient, a thin
gold frame, and a gold horseshoe at each end (the title and subtitle are drawn over it as text).
The plate is dark enough that white and pale gold text read on it. make_scenes.py writes one plate
per colour scheme into content/sprites/.
"""
import math

WIDTH, HEIGHT = 608, 120  # the plate's 760 x 150 reference pixels at 0.8
RADIUS = 22               # rounded corners
GOLD = (0.98, 0.8, 0.3)

SCHEMES = {
    "menu_dawn": ((0.55, 0.12, 0.1), (0.88, 0.42, 0.12)),    # (bottom, top): red to warm orange
    "menu_meadow": ((0.05, 0.22, 0.2), (0.16, 0.5, 0.32)),   # deep teal to meadow green
}


def _inside_rounded(x, y, inset):
    """Distance-based coverage (0..1) of the rounded rectangle shrunk by `inset` at the pixel."""
    r = RADIUS - inset
    cx = min(max(x + 0.5, inset + r), WIDTH - inset - r)
    cy = min(max(y + 0.5, inset + r), HEIGHT - inset - r)
    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r
    return min(1.0, max(0.0, 0.5 - d))


def _horseshoe(x, y, cx, cy):
    """Coverage and shade of a horseshoe, opening upwards, centred at (cx, cy)."""
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = math.hypot(dx, dy)
    angle = math.degrees(math.atan2(dx, dy))  # 0 straight down, +-180 straight up
    if abs(angle) > 150:
        return 0.0, 0.0
    outer, inner = 30.0, 19.0
    cover = min(1.0, max(0.0, outer + 0.5 - r)) * min(1.0, max(0.0, r - inner + 0.5))
    # Nail holes along the middle of the shoe.
    for a in (-120, -85, -50, 50, 85, 120):
        hx = cx + 24.5 * math.sin(math.radians(a))
        hy = cy + 24.5 * math.cos(math.radians(a))
        if math.hypot(x + 0.5 - hx, y + 0.5 - hy) < 2.2:
            cover *= 0.25
    # Lit from the top left: lighter on that side of the iron.
    shade = 0.85 + 0.25 * (-(dx + dy) / (r + 1e-6)) * 0.5
    return cover, shade


def plate_pixel(scheme):
    bottom, top = SCHEMES[scheme]

    def pixel(x, y):
        t = y / (HEIGHT - 1)
        # A soft highlight band in the upper third, as on a glossy sign.
        gloss = 0.1 * math.exp(-((t - 0.22) / 0.12) ** 2)
        rgb = [top[i] + (bottom[i] - top[i]) * t + gloss for i in range(3)]
        outer = _inside_rounded(x, y, 0)
        # A darker rim, then a thin gold line inside it.
        rgb = _mix(rgb, [c * 0.55 for c in bottom], outer - _inside_rounded(x, y, 4))
        rgb = _mix(rgb, GOLD, _inside_rounded(x, y, 6) - _inside_rounded(x, y, 8))
        for cx in (62, WIDTH - 62):
            cover, shade = _horseshoe(x, y, cx, HEIGHT / 2 + 4)
            rgb = _mix(rgb, [g * shade for g in GOLD], cover)
        return tuple(max(0, min(255, int(round(c * 255)))) for c in rgb) + (int(round(outer * 255)),)

    return pixel


def _mix(a, b, f):
    return [x + (y - x) * f for x, y in zip(a, b)]
