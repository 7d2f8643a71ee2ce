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

// Value noise on a lattice that repeats every `period` cells.
float periodicNoise(float x, float y, int period, unsigned seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = smooth(x - float(ix)), fy = smooth(y - float(iy));
    auto at = [&](int cx, int cy) {
        return latticeValue(((cx % period) + period) % period, ((cy % period) + period) % period,
                            seed);
    };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
    return top + (bottom - top) * fy;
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
    std::vector<std::uint8_t> texels(std::size_t(size) * std::size_t(size) * 2);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            const std::size_t i = (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 2;
            texels[i] = toByte(stretch(fractal(u, v, 4, 5, 11u, false)));
            texels[i + 1] = toByte(stretch(fractal(u, v, 8, 4, 97u, false)));
        }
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
