#include "platform/render/launch_screen.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/file_bytes.h"
#include "platform/render/gl_objects.h"
#include "platform/render/json_fields.h"

namespace cr::render {

namespace {

constexpr float kWidestShare = 0.6f;   // of the screen's width
constexpr float kTallestShare = 0.3f;  // of the screen's height

// v * 255 rounded half away from zero (as std::lround does) and clamped to a byte. It is written
// out because the library call is a good part of the launch screen's CPU drawing; for a float
// below 2^23, taking its whole part off leaves its fraction exactly.
std::uint8_t toByte(float v) {
    const float scaled = v * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    const int whole = int(scaled);
    return std::uint8_t(scaled - float(whole) >= 0.5f ? whole + 1 : whole);
}

// The plate's captions; a caption that cannot be read is left out with a line to `log`.
void readTexts(const nlohmann::json& json, const std::string& file, LaunchScreen& launch,
               const std::function<void(const std::string&)>& log) {
    if (!json.contains("texts")) return;
    std::string error;
    float units[2] = {0.0f, 0.0f};
    if (!json.contains("plateUnits") ||
        !json_fields::readFloats(json["plateUnits"], "plateUnits", units, 2, error) ||
        !(units[0] > 0.0f) || !(units[1] > 0.0f)) {
        log("launch screen: " + file + ": texts need plateUnits, two sizes above 0" +
            (error.empty() ? "" : " (" + error + ")"));
        return;
    }
    launch.plateUnits = {units[0], units[1]};
    const nlohmann::json& texts = json["texts"];
    if (!texts.is_array()) {
        log("launch screen: " + file + ": texts: expected a list");
        return;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const nlohmann::json& t = texts[i];
        const std::string where = "texts[" + std::to_string(i) + "]";
        LaunchText line;
        float centre[2] = {0.0f, 0.0f};
        error.clear();
        const bool read =
            t.is_object() && t.contains("text") && t["text"].is_string() &&
            t.contains("pixelSize") &&
            json_fields::readNumber(t["pixelSize"], "pixelSize", line.pixelSize, error) &&
            line.pixelSize > 0.0f &&
            (!t.contains("centre") ||
             json_fields::readFloats(t["centre"], "centre", centre, 2, error)) &&
            (!t.contains("colour") ||
             json_fields::readVec3(t["colour"], "colour", line.colour, error));
        if (!read) {
            log("launch screen: " + file + ": " + where +
                ": expected text, a pixelSize above 0 and optional centre and colour" +
                (error.empty() ? "" : " (" + error + ")"));
            continue;
        }
        line.text = t["text"].get<std::string>();
        line.centre = {centre[0], centre[1]};
        launch.texts.push_back(std::move(line));
    }
}

// Coverage of the atlas level `level` at (u, v) in 0..1, bilinear, clamped at the edges.
float coverageAt(const MipLevel& level, float u, float v) {
    const float x = std::clamp(u * float(level.width) - 0.5f, 0.0f, float(level.width - 1));
    const float y = std::clamp(v * float(level.height) - 0.5f, 0.0f, float(level.height - 1));
    const int x0 = int(x), y0 = int(y);
    const int x1 = std::min(x0 + 1, level.width - 1), y1 = std::min(y0 + 1, level.height - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    auto at = [&level](int i, int j) {
        return float(level.texels[std::size_t(j) * std::size_t(level.width) + std::size_t(i)]);
    };
    const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
    const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
    return (top + (bottom - top) * fy) / 255.0f;
}

}  // namespace

void drawTextOnImage(RgbaImage& image, const Font& font, std::string_view text, glm::vec2 centre,
                     float pixelSize, glm::vec3 colour) {
    const std::vector<MipLevel>& levels = font.atlasLevels();
    if (levels.empty() || !(pixelSize > 0.0f) || image.width <= 0 || image.height <= 0) return;
    // The atlas level whose glyphs are nearest the drawn size, no larger than twice it, so a
    // small caption is read from a level already filtered down rather than sampled sparsely.
    const float shrink = font.bakePixelSize() / pixelSize;
    const int level =
        std::clamp(int(std::floor(std::log2(std::max(shrink, 1.0f)))), 0, int(levels.size()) - 1);
    const MipLevel& atlas = levels[std::size_t(level)];
    const glm::vec2 extent = font.measure(text, pixelSize);
    const glm::vec2 anchor(centre.x, centre.y - extent.y * 0.5f);
    const float paint[3] = {colour.r * 255.0f, colour.g * 255.0f, colour.b * 255.0f};
    for (const GlyphQuad& g : font.layout(text, anchor, pixelSize, TextAlign::Centre)) {
        if (g.missing || !(g.max.x > g.min.x) || !(g.max.y > g.min.y)) continue;
        const int x0 = std::max(0, int(std::floor(g.min.x)));
        const int x1 = std::min(image.width, int(std::ceil(g.max.x)));
        const int y0 = std::max(0, int(std::floor(g.min.y)));
        const int y1 = std::min(image.height, int(std::ceil(g.max.y)));
        for (int y = y0; y < y1; ++y) {
            const float v = g.uvMin.y + (float(y) + 0.5f - g.min.y) / (g.max.y - g.min.y) *
                                            (g.uvMax.y - g.uvMin.y);
            for (int x = x0; x < x1; ++x) {
                const float u = g.uvMin.x + (float(x) + 0.5f - g.min.x) / (g.max.x - g.min.x) *
                                                (g.uvMax.x - g.uvMin.x);
                const float c = coverageAt(atlas, u, v);
                if (c <= 0.0f) continue;
                std::uint8_t* p =
                    &image.pixels[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4];
                for (int k = 0; k < 3; ++k)
                    p[k] = toByte((float(p[k]) * (1.0f - c) + paint[k] * c) / 255.0f);
            }
        }
    }
}

LaunchScreen loadLaunchScreen(const std::filesystem::path& content,
                              const std::function<void(const std::string&)>& log) {
    LaunchScreen launch;
    const std::string file = (content / kLaunchScreenFile).string();
    std::string error;
    const auto bytes = readFileBytes(file, &error);
    nlohmann::json json;
    if (!bytes || !json_fields::parseObject(
                      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                      json, error)) {
        log("launch screen: " + file + ": " + error);
        return launch;
    }
    if (!json.contains("colour") ||
        !json_fields::readVec3(json["colour"], "colour", launch.colour, error)) {
        log("launch screen: " + file + ": " + (error.empty() ? "no colour" : error));
        launch.colour = {0.0f, 0.0f, 0.0f};
        error.clear();
    }
    if (!json.contains("image") || !json["image"].is_string()) {
        log("launch screen: " + file + ": image: expected a file name");
        return launch;
    }
    const std::string image = (content / json["image"].get<std::string>()).string();
    launch.plate = loadImageFile(image, &error);
    if (!launch.plate) log("launch screen: " + image + ": " + error);
    readTexts(json, file, launch, log);
    return launch;
}

PixelRect launchPlateRect(glm::ivec2 plateSize, glm::ivec2 screen) {
    if (plateSize.x <= 0 || plateSize.y <= 0 || screen.x <= 0 || screen.y <= 0) return {};
    const float scale = std::min(kWidestShare * float(screen.x) / float(plateSize.x),
                                 kTallestShare * float(screen.y) / float(plateSize.y));
    PixelRect rect;
    rect.width = std::max(1, int(std::lround(float(plateSize.x) * scale)));
    rect.height = std::max(1, int(std::lround(float(plateSize.y) * scale)));
    rect.x = (screen.x - rect.width) / 2;
    rect.y = (screen.y - rect.height) / 2;
    return rect;
}

RgbaImage flattenPlate(const RgbaImage& plate, glm::vec3 colour, glm::ivec2 size) {
    RgbaImage out;
    if (plate.width <= 0 || plate.height <= 0 || size.x <= 0 || size.y <= 0 ||
        plate.pixels.size() != std::size_t(plate.width) * std::size_t(plate.height) * 4)
        return out;
    out.width = size.x;
    out.height = size.y;
    out.pixels.resize(std::size_t(size.x) * std::size_t(size.y) * 4);
    const float background[3] = {colour.r * 255.0f, colour.g * 255.0f, colour.b * 255.0f};
    // A source row with each colour weighted by its texel's alpha, so that transparent texels
    // lend no colour to their neighbours' edges. Output rows mostly share their two source rows
    // with the row before, so a row is weighted once, not for every pixel that reads it.
    auto premultiply = [&plate](int y, std::vector<float>& row) {
        const std::uint8_t* p = &plate.pixels[std::size_t(y) * std::size_t(plate.width) * 4];
        for (std::size_t i = 0; i < row.size(); i += 4) {
            const float a = p[i + 3] / 255.0f;
            for (std::size_t c = 0; c < 3; ++c)
                row[i + c] = p[i + c] * a;
            row[i + 3] = a;
        }
    };
    // Where each output column reads: its two source columns and the weight of the second.
    struct Column {
        std::size_t x0, x1;
        float fx;
    };
    std::vector<Column> columns(std::size_t(size.x));
    for (int x = 0; x < size.x; ++x) {
        const float u =
            std::clamp((x + 0.5f) * plate.width / size.x - 0.5f, 0.0f, plate.width - 1.0f);
        const int x0 = int(u), x1 = std::min(x0 + 1, plate.width - 1);
        columns[std::size_t(x)] = {std::size_t(x0) * 4, std::size_t(x1) * 4, u - x0};
    }
    std::vector<float> upper(std::size_t(plate.width) * 4), lower(upper.size());
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < size.y; ++y) {
        const float v =
            std::clamp((y + 0.5f) * plate.height / size.y - 0.5f, 0.0f, plate.height - 1.0f);
        const int y0 = int(v), y1 = std::min(y0 + 1, plate.height - 1);
        const float fy = v - y0;
        if (y0 == lowerRow) {
            std::swap(upper, lower);
            std::swap(upperRow, lowerRow);
        }
        if (y0 != upperRow) premultiply(upperRow = y0, upper);
        if (y1 != lowerRow) premultiply(lowerRow = y1, lower);
        std::uint8_t* row = &out.pixels[std::size_t(y) * size.x * 4];
        for (int x = 0; x < size.x; ++x) {
            const Column& col = columns[std::size_t(x)];
            const float fx = col.fx;
            const float *a = &upper[col.x0], *b = &upper[col.x1];
            const float *c = &lower[col.x0], *d = &lower[col.x1];
            float mixed[4];
            for (int k = 0; k < 4; ++k)
                mixed[k] =
                    (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
            for (int k = 0; k < 3; ++k)
                row[x * 4 + k] = toByte((mixed[k] + background[k] * (1.0f - mixed[3])) / 255.0f);
            row[x * 4 + 3] = 255;
        }
    }
    return out;
}

LaunchFrame prepareLaunchFrame(const LaunchScreen& launch, glm::ivec2 screen, const Font* font) {
    LaunchFrame frame;
    frame.colour = launch.colour;
    frame.screen = screen;
    if (!launch.plate) return frame;
    frame.rect = launchPlateRect({launch.plate->width, launch.plate->height}, screen);
    frame.plate = flattenPlate(*launch.plate, launch.colour, {frame.rect.width, frame.rect.height});
    if (font && launch.plateUnits.x > 0.0f && !frame.plate.pixels.empty()) {
        const float scale = float(frame.rect.width) / launch.plateUnits.x;
        const glm::vec2 middle(float(frame.rect.width) * 0.5f, float(frame.rect.height) * 0.5f);
        for (const LaunchText& t : launch.texts)
            drawTextOnImage(frame.plate, *font, t.text, middle + t.centre * scale,
                            t.pixelSize * scale, t.colour);
    }
    frame.plateBgra = frame.plate.pixels;
    for (std::size_t i = 0; i + 3 < frame.plateBgra.size(); i += 4)
        std::swap(frame.plateBgra[i], frame.plateBgra[i + 2]);
    return frame;
}

void drawLaunchFrame(const LaunchFrame& frame) {
    glViewport(0, 0, frame.screen.x, frame.screen.y);
    glClearColor(frame.colour.r, frame.colour.g, frame.colour.b, 1.0f);
    // Colour only: the first game frame clears its depth itself.
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (frame.plate.pixels.empty()) return;
    // Handed to the driver at once: a software rasteriser clears the screen (its first touch of
    // that memory) on its own threads while the plate goes up, instead of once the copy waits
    // for it.
    glFlush();
    const PixelRect& rect = frame.rect;
    // The plate is copied onto the screen pixel for pixel. A software driver does that with a
    // plain memory copy, with no program to generate, when the copy keeps the size and the pixel
    // format and does not turn the rows over: the screens it makes are BGRA stored top row first,
    // so the plate goes up in that order and format (rows top-down, copied onto a rectangle given
    // top to bottom, which is the right way up everywhere). Elsewhere the same copy is drawn by
    // the driver's own means.
    const bool bgra = epoxy_has_gl_extension("GL_EXT_texture_format_BGRA8888") &&
                      frame.plateBgra.size() == frame.plate.pixels.size();
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    GLuint id = 0;
    glGenTextures(1, &id);
    GlTexture texture(id);
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, bgra ? GL_BGRA_EXT : GL_RGBA8, frame.plate.width,
                 frame.plate.height, 0, format, GL_UNSIGNED_BYTE,
                 bgra ? frame.plateBgra.data() : frame.plate.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &id);
    GlFramebuffer source(id);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source.id());
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(),
                           0);
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        const int top = rect.y + rect.height;
        glBlitFramebuffer(0, 0, frame.plate.width, frame.plate.height, rect.x, top,
                          rect.x + rect.width, rect.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace cr::render
