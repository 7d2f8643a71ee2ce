// Programs built on first use: the stages are on record for the strict GLSL ES check before any
// draw, a good program is built once, and a broken one says why once and is not retried at
// every draw. Their names start with "test:", which the strict check of the renderer's own
// programs passes over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/shader.h"
#include "render_fixture.h"

namespace cr::render::testing {
namespace {

const char* kVertex =
    "#version 300 es\nin vec3 aPosition;\nvoid main() { gl_Position = vec4(aPosition, 1.0); }\n";

bool recorded(const std::string& program, const std::string& source) {
    const auto& all = builtShaders();
    return std::any_of(all.begin(), all.end(), [&](const BuiltShader& s) {
        return s.program == program && s.source == source;
    });
}

class DeferredPrograms : public RenderFixture {};

TEST_F(DeferredPrograms, StagesAreRecordedBeforeTheFirstBuildAndAGoodProgramIsBuiltOnce) {
    const std::string fragment =
        "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
        "void main() { c = vec4(0.25); }\n";
    DeferredProgram program("test:deferred_good", kVertex, fragment);
    EXPECT_TRUE(recorded("test:deferred_good", kVertex));
    EXPECT_TRUE(recorded("test:deferred_good", fragment));
    std::string error;
    const ShaderProgram* first = program.get(&error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_NE(first->id(), 0u);
    EXPECT_EQ(program.get(&error), first);
}

TEST_F(DeferredPrograms, ABrokenProgramFailsOnceWithTheDriversReasonAndStaysFailed) {
    DeferredProgram program("test:deferred_broken", kVertex,
                            "#version 300 es\nprecision mediump float;\nout vec4 c;\n"
                            "void main() { c = undefinedName; }\n");
    std::string error;
    EXPECT_EQ(program.get(&error), nullptr);
    EXPECT_NE(error.find("test:deferred_broken fragment shader"), std::string::npos) << error;
    std::string again;
    EXPECT_EQ(program.get(&again), nullptr);
    EXPECT_TRUE(again.empty()) << "the failed build was tried again: " << again;
}

}  // namespace
}  // namespace cr::render::testing
