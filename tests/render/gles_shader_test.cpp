// Every shader stage the renderer builds, checked by glslangValidator as a strict OpenGL ES 3.0
// compiler sees it (the desktop Mesa driver accepts more than a phone's driver does), and held to
// the OpenGL ES 3.0 minimum limits that every phone offers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "platform/render/shader.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

// OpenGL ES 3.0 minimums (the limits a phone may not exceed).
constexpr int kMaxVertexAttributes = 16;
constexpr int kMaxUniformVectors = 224;
constexpr int kMaxTextureUnits = 16;

std::filesystem::path scratch() {
    const auto dir =
        std::filesystem::temp_directory_path() / ("cr_gles_shaders_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// glslangValidator's own resource limits, lowered to the OpenGL ES 3.0 minimums.
std::filesystem::path limitsFile(const std::filesystem::path& dir) {
    const auto defaults = dir / "defaults.conf";
    const auto limits = dir / "gles30.conf";
    if (std::system(("glslangValidator -c > " + defaults.string()).c_str()) != 0) return {};
    const std::map<std::string, int> lowered = {
        {"MaxVertexAttribs", kMaxVertexAttributes},
        {"MaxVertexUniformVectors", kMaxUniformVectors},
        {"MaxFragmentUniformVectors", kMaxUniformVectors},
        {"MaxVertexTextureImageUnits", kMaxTextureUnits},
        {"MaxTextureImageUnits", kMaxTextureUnits},
        {"MaxCombinedTextureImageUnits", 2 * kMaxTextureUnits},
        {"MaxDrawBuffers", 4},
        {"MaxVaryingVectors", 15},
    };
    std::istringstream in(readFile(defaults));
    std::ofstream out(limits);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, line.find(' '));
        const auto it = lowered.find(key);
        out << (it == lowered.end() ? line : key + " " + std::to_string(it->second)) << "\n";
    }
    return limits;
}

// What the check of one program found; empty `problems` when it passes.
struct Verdict {
    std::vector<std::string> problems;
    std::string log;
};

// GL type enums of glslang's reflection to the uniform vectors they take.
int vectorsOf(unsigned type) {
    switch (type) {
        case 0x8B5A:
            return 2;  // mat2
        case 0x8B5B:
            return 3;  // mat3
        case 0x8B5C:
            return 4;  // mat4
        default:
            return 1;  // scalars and vectors up to vec4
    }
}

bool isSampler(unsigned type) {
    // sampler2D .. usampler2DArray, and the shadow samplers, lie in these two ranges.
    return (type >= 0x8B5D && type <= 0x8B64) || (type >= 0x8DC1 && type <= 0x8DD8);
}

// Compiles and links one program as GLSL ES 3.00 and counts what it uses per stage.
Verdict check(const std::filesystem::path& dir, const std::filesystem::path& limits,
              const std::string& name, const std::string& vertex, const std::string& fragment) {
    Verdict v;
    for (const auto* source : {&vertex, &fragment}) {
        if (source->rfind("#version 300 es\n", 0) != 0)
            v.problems.push_back(name + ": does not start with \"#version 300 es\"");
    }
    static const std::regex floatPrecision(R"(precision\s+(lowp|mediump|highp)\s+float\s*;)");
    if (!std::regex_search(fragment, floatPrecision))
        v.problems.push_back(name + ": the fragment stage states no float precision");

    const auto vert = dir / (name + ".vert");
    const auto frag = dir / (name + ".frag");
    const auto log = dir / (name + ".log");
    std::ofstream(vert) << vertex;
    std::ofstream(frag) << fragment;
    const std::string command = "glslangValidator -l -q " + limits.string() + " " + vert.string() +
                                " " + frag.string() + " > " + log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    v.log = readFile(log);
    if (status != 0) {
        v.problems.push_back(name + ": glslangValidator refused it:\n" + v.log);
        return v;
    }

    // Reflection lines: "uName: offset -1, type 8b5c, size 1, index -1, binding -1, stages 17".
    static const std::regex entry(
        R"((\w+): offset -?\d+, type ([0-9a-f]+), size (\d+), .*stages (\d+))");
    int uniformVectors[2] = {0, 0};  // vertex, fragment
    int samplers[2] = {0, 0};
    int attributes = 0;
    std::string section;
    std::istringstream lines(v.log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("reflection:") != std::string::npos) {
            section = line;
            continue;
        }
        std::smatch m;
        if (!std::regex_search(line, m, entry)) continue;
        const unsigned type = static_cast<unsigned>(std::stoul(m[2], nullptr, 16));
        const int size = std::stoi(m[3]);
        const int stages = std::stoi(m[4]);
        if (section.rfind("Uniform reflection", 0) == 0) {
            for (int stage : {0, 1}) {
                if (!(stages & (stage == 0 ? 1 : 16))) continue;
                if (isSampler(type))
                    samplers[stage] += size;
                else
                    uniformVectors[stage] += vectorsOf(type) * size;
            }
        } else if (section.rfind("Pipeline input reflection", 0) == 0 && (stages & 1)) {
            attributes += size * vectorsOf(type);
        }
    }
    const char* stageNames[2] = {"vertex", "fragment"};
    for (int stage : {0, 1}) {
        if (uniformVectors[stage] > kMaxUniformVectors)
            v.problems.push_back(name + ": " + stageNames[stage] + " stage uses " +
                                 std::to_string(uniformVectors[stage]) + " uniform vectors");
        if (samplers[stage] > kMaxTextureUnits)
            v.problems.push_back(name + ": " + stageNames[stage] + " stage uses " +
                                 std::to_string(samplers[stage]) + " texture units");
    }
    if (attributes > kMaxVertexAttributes)
        v.problems.push_back(name + ": " + std::to_string(attributes) + " vertex attributes");
    return v;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

class GlesShaders : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        dir_ = scratch();
        limits_ = limitsFile(dir_);
        ASSERT_FALSE(limits_.empty()) << "glslangValidator is missing (Debian's glslang-tools)";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir_);
        RenderFixture::TearDown();
    }
    std::filesystem::path dir_;
    std::filesystem::path limits_;
};

TEST_F(GlesShaders, EveryProgramTheRendererBuildsIsStrictGlslEs300) {
    std::map<std::string, int> variants;
    for (const BuiltShader& s : builtShaders()) {
        if (s.program.starts_with("test:")) continue;  // built by other tests in this process
        const int n = variants[s.program]++;
        const Verdict v = check(dir_, limits_, s.program + std::to_string(n), s.vertex, s.fragment);
        EXPECT_TRUE(v.problems.empty()) << s.program << " " << n << ": " << joined(v.problems);
    }
    // Every pass of the renderer in all its variants: if one goes missing here the record
    // stopped seeing it. The scene: three lightings, textured or not, rigid, skinned or rigid
    // with one colour a face, with fog or without; the shadow map's depth pass rigid or skinned;
    // the sky with or without clouds and mountains; the overlay textured or not, with rounded
    // corners or not.
    const std::map<std::string, int> expected = {
        {"blob", 1}, {"overlay", 4}, {"scene", 36}, {"shadow", 2}, {"sky", 4}};
    EXPECT_EQ(variants, expected);
}

// The check itself must catch what a phone's driver refuses.
TEST_F(GlesShaders, TheCheckRefusesWhatAPhoneRefuses) {
    const std::string vertex =
        "#version 300 es\nin vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); "
        "}\n";
    const std::string fragment =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    std::string manyInputs = "#version 300 es\n";
    for (int i = 0; i < 17; ++i)
        manyInputs += "in vec4 a" + std::to_string(i) + ";\n";
    manyInputs += "void main() { gl_Position = a0";
    for (int i = 1; i < 17; ++i)
        manyInputs += " + a" + std::to_string(i);
    manyInputs += "; }\n";
    const std::string manyUniforms =
        "#version 300 es\nuniform mat4 uBones[60];\nin vec3 aPosition;\nvoid main() { gl_Position "
        "= uBones[int(aPosition.x)] * vec4(aPosition, 1.0); }\n";

    struct Case {
        const char* what;
        std::string vertex;
        std::string fragment;
        const char* expected;  // a piece of the problem reported
    };
    const Case cases[] = {
        {"desktop version", "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n",
         fragment, "does not start with"},
        {"no float precision in the fragment stage", vertex,
         "#version 300 es\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n", "no float precision"},
        {"a desktop-only built-in", vertex,
         "#version 300 es\nprecision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "refused"},
        {"a desktop-only function", vertex,
         "#version 300 es\nprecision mediump float;\nuniform sampler2D t;\nout vec4 c;\nvoid "
         "main() "
         "{ c = texture2D(t, vec2(0.5)); }\n",
         "refused"},
        {"17 vertex attributes", manyInputs, fragment, "vertex attributes"},
        {"240 vertex uniform vectors", manyUniforms, fragment, "uniform vectors"},
    };
    for (const Case& c : cases) {
        const Verdict v = check(dir_, limits_, "bad", c.vertex, c.fragment);
        EXPECT_NE(joined(v.problems).find(c.expected), std::string::npos)
            << c.what << ": " << joined(v.problems) << v.log;
    }
    EXPECT_TRUE(check(dir_, limits_, "good", vertex, fragment).problems.empty());
}

}  // namespace
}  // namespace cr::render::testing
