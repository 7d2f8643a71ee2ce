"""Pixels of the ground textures: raked arena sand and mown grass.

Each is a square tile that repeats without a seam: every pattern in it (the noise lattices, the
rake lines and their wobble, the mowing stripes) has a whole number of periods across the tile.
The variation is kept calm (a few percent of brightness) so the fences and the horse stay what
the eye finds first. make_scenes.py writes them as PNG into content/materials/.
"""
import math

SIZE = 256  # pixels across a tile


def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def _smooth(t):
    return t * t * (3 - 2 * t)


def _lattice_noise(u, v, cells, seed):
    """Value noise in 0..1 at (u, v) in tile units, on a lattice of `cells` that wraps at 1."""
    x, y = u * cells, v * cells
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = _smooth(x - x0), _smooth(y - y0)
    def at(i, j):
        return _hash(i % cells, j % cells, seed)
    top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx
    bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx
    return top + (bottom - top) * fy


def _patches(u, v, seed):
    """Soft blotches in -1..1: three octaves of wrapping value noise."""
    total = (0.55 * _lattice_noise(u, v, 4, seed) + 0.3 * _lattice_noise(u, v, 8, seed + 1) +
             0.15 * _lattice_noise(u, v, 16, seed + 2))
    return 2 * total - 1


def _to_pixel(rgb):
    return tuple(max(0, min(255, int(round(c * 255)))) for c in rgb) + (255,)


def sand_pixel(x, y):
    """Arena sand: rake lines running along v (the riding direction of the courses), wavering a
    little, over damp and dry patches and a fine grain."""
    u, v = x / SIZE, y / SIZE
    wobble = 0.6 * (_lattice_noise(0.0, v, 3, 5) - 0.5) + 0.25 * (_lattice_noise(0.5, v, 7, 9) - 0.5)
    rake = math.sin(2 * math.pi * (24 * u + wobble))
    grain = _hash(x, y, 11) - 0.5
    shade = 1.0 + 0.035 * rake + 0.06 * _patches(u, v, 3) + 0.07 * grain
    base = (0.86, 0.76, 0.58)
    # Darker specks of wet grit, a few in a hundred.
    if _hash(x, y, 23) > 0.975:
        shade -= 0.12
    return _to_pixel(tuple(c * shade for c in base))


def grass_pixel(x, y):
    """Mown grass: two stripes across the tile (mown one way, then back), tufts of lighter and
    darker green, and single blades."""
    u, v = x / SIZE, y / SIZE
    stripe = math.cos(2 * math.pi * u)
    stripe = max(-1.0, min(1.0, 3 * stripe))  # flat stripes with soft edges
    patch = _patches(u, v, 7)
    blade = _hash(x, y, 31) - 0.5
    shade = 1.0 + 0.055 * stripe + 0.06 * patch + 0.1 * blade
    # Drier patches lean towards yellow.
    dry = max(0.0, _patches(u, v, 41)) * 0.35
    base = (0.36 + 0.1 * dry, 0.58 + 0.02 * dry, 0.25 - 0.03 * dry)
    return _to_pixel(tuple(c * shade for c in base))
