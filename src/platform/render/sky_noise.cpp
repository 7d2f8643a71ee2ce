#include "platform/render/sky_noise.h"

#include <algorithm>
#include <cmath>

namespace cr::render {
namespace {

float latticeValue(int x, int y, unsigned seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// The lattice values at a cell's four corners blended at (fx, fy), both already smoothed.
float blendCorners(float a, float b, float c, float d, float fx, float fy) {
    const float top = a + (b - a) * fx;
    const float bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

int wrapCell(int c, int period) {
    return ((c % period) + period) % period;
}

// Value noise on a lattice that repeats every `period` cells.
float periodicNoise(float x, float y, int period, unsigned seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = smooth(x - float(ix)), fy = smooth(y - float(iy));
    const int x0 = wrapCell(ix, period), x1 = wrapCell(ix + 1, period);
    const int y0 = wrapCell(iy, period), y1 = wrapCell(iy + 1, period);
    return blendCorners(latticeValue(x0, y0, seed), latticeValue(x1, y0, seed),
                        latticeValue(x0, y1, seed), latticeValue(x1, y1, seed), fx, fy);
}

// Where a texel's coordinate falls on one octave's lattice: its cell and the smoothed offset.
struct LatticeSpot {
    int cell;
    int next;
    float offset;
};

// `fractal` (not ridged) at every texel of a size x size tile, with the same arithmetic in the
// same order, so the texels are the same; the lattice values and the spots of each column and
// row are worked out once per octave instead of at every texel (the tile is made at start-up).
std::vector<float> fractalTile(int size, int baseCells, int octaves, unsigned seed) {
    const std::size_t n = std::size_t(size);
    std::vector<float> sum(n * n, 0.0f);
    std::vector<float> lattice;
    std::vector<LatticeSpot> spots(n);
    float amplitude = 0.5f, norm = 0.0f;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        const unsigned octaveSeed = seed + unsigned(o);
        const std::size_t period = std::size_t(cells);
        lattice.resize(period * period);
        for (int y = 0; y < cells; ++y)
            for (int x = 0; x < cells; ++x)
                lattice[std::size_t(y) * period + std::size_t(x)] = latticeValue(x, y, octaveSeed);
        for (int i = 0; i < size; ++i) {
            const float at = float(i) / float(size) * float(cells);
            const int cell = int(std::floor(at));
            spots[std::size_t(i)] = {wrapCell(cell, cells), wrapCell(cell + 1, cells),
                                     smooth(at - float(cell))};
        }
        for (std::size_t y = 0; y < n; ++y) {
            const LatticeSpot& row = spots[y];
            const float* r0 = &lattice[std::size_t(row.cell) * period];
            const float* r1 = &lattice[std::size_t(row.next) * period];
            float* out = &sum[y * n];
            for (std::size_t x = 0; x < n; ++x) {
                const LatticeSpot& column = spots[x];
                const float value = blendCorners(r0[column.cell], r0[column.next], r1[column.cell],
                                                 r1[column.next], column.offset, row.offset);
                out[x] += amplitude * value;
            }
        }
        norm += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    for (float& v : sum)
        v /= norm;
    return sum;
}

// Octaves double in frequency; each stays periodic over the unit square.
float fractal(float u, float v, int baseCells, int octaves, unsigned seed, bool ridged) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        float n = periodicNoise(u * float(cells), v * float(cells), cells, seed + unsigned(o));
        if (ridged) n = 1.0f - std::abs(n * 2.0f - 1.0f);
        sum += amplitude * n;
        norm += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Spreads a fractal that bunches around 0.5 over more of 0..1.
float stretch(float v) {
    return std::clamp((v - 0.5f) * 1.8f + 0.5f, 0.0f, 1.0f);
}

}  // namespace

std::vector<std::uint8_t> makeCloudNoise(int size) {
    size = std::max(32, (size + 31) / 32 * 32);
    const std::vector<float> cover = fractalTile(size, 4, 5, 11u);
    const std::vector<float> shading = fractalTile(size, 8, 4, 97u);
    std::vector<std::uint8_t> texels(cover.size() * 2);
    for (std::size_t i = 0; i < cover.size(); ++i) {
        texels[i * 2] = toByte(stretch(cover[i]));
        texels[i * 2 + 1] = toByte(stretch(shading[i]));
    }
    return texels;
}

std::vector<std::uint8_t> makeRidgeProfile(int width) {
    width = std::max(64, (width + 63) / 64 * 64);
    std::vector<std::uint8_t> texels(std::size_t(width) * 2);
    for (int x = 0; x < width; ++x) {
        const float u = float(x) / float(width);
        // A 1D profile: a thin strip of 2D noise, periodic along u.
        const float far = fractal(u, 0.37f, 24, 5, 5u, true);
        const float near = fractal(u, 0.71f, 40, 4, 23u, false);
        texels[std::size_t(x) * 2] = toByte(far * far);
        texels[std::size_t(x) * 2 + 1] = toByte(stretch(near));
    }
    return texels;
}

}  // namespace cr::render
