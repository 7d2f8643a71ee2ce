// The content check decodes every asset the shipped scenes reach: a damaged file is reported
// once, by its name inside the content folder, and fails the check.
#include <gtest/gtest.h>

#include <fstream>

#include "game_world.h"
#include "platform/scene/content_check.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// One row damages one file in one of two ways: with a null `replacement` the file is cut to its
// first `keep` bytes, otherwise `replacement` becomes the whole file and `keep` is ignored.
struct Damage {
    const char* name;
    const char* file;  // inside the content folder
    std::size_t keep;  // bytes of the shipped file kept; 0 with `replacement`
    const char* replacement;
    const char* reported;  // part of the one problem line
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name instead of
// the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage kDamages[] = {
    {"CutFont", "fonts/DejaVuSans.ttf", 20000, nullptr, "not a usable TrueType font"},
    {"CutClips", "anims/horse.json", 300, nullptr, "not valid JSON: parse error at line"},
    {"CutMaterial", "materials/solid.json", 20, nullptr, "not valid JSON: parse error at line"},
    {"CutSky", "skies/day_clear.json", 30, nullptr, "not valid JSON: parse error at line"},
    {"CutSprite", "sprites/menu_dawn.png", 100, nullptr, "cannot decode image"},
    {"CutSkinnedMesh", "meshes/horse_grey.skin", 5000, nullptr, "the file ends inside vertex"},
    {"AdFillOutOfRange", "settings/ads_network.json", 0, "{\"fill\": 7}",
     "\"fill\" must be a number from 0 to 1"},
};

class DamagedAssetTest : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override {
        // The case name keeps each case's folder apart, and the full copy lets the test overwrite
        // a file without touching the shipped content.
        content_ = test::freshFolder(std::string("check_") + GetParam().name);
        fs::copy(CR_CONTENT_DIR, content_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(content_); }
    fs::path content_;
};

TEST_P(DamagedAssetTest, IsReportedOnceByFileAndFailsTheCheck) {
    const Damage& damage = GetParam();
    const fs::path file = content_ / damage.file;
    std::string bytes = damage.replacement ? damage.replacement : "";
    if (!damage.replacement) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // `resize` would pad a shorter file with zero bytes instead of cutting it, so a shipped
        // file must stay longer than its row's `keep`.
        ASSERT_GT(bytes.size(), damage.keep);
        bytes.resize(damage.keep);
    }
    // The temporary stream closes at the end of this statement, so the damaged bytes are on disk
    // before the check reads them.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    cr::setContentFolder(content_);
    cr::registerContentKinds(content_);
    std::vector<std::string> problems;
    EXPECT_FALSE(cr::checkContent(content_, problems, cr::assetsTheEngineUses()));
    // Stops here on any other count, since the lines below index `problems[0]`.
    ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
    EXPECT_TRUE(problems[0].starts_with(std::string(damage.file) + ": ")) << problems[0];
    EXPECT_NE(problems[0].find(damage.reported), std::string::npos) << problems[0];
}

// The row's name becomes the test's suffix, as in `/CutFont`, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Content, DamagedAssetTest, ::testing::ValuesIn(kDamages),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace game
