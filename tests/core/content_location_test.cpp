// Finding the content folder: installed beside the executable, in a build tree, or given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/app/content_location.h"

namespace cr {
namespace {

namespace fs = std::filesystem;

// Works under a root folder named after the process, removed before each test as well as after it,
// so that folders left by an earlier run cannot be found. The tests create what they need below
// it.
struct ContentLocation : ::testing::Test {
    fs::path root =
        fs::temp_directory_path() / ("cr_content_location_" + std::to_string(::getpid()));
    void SetUp() override { fs::remove_all(root); }
    void TearDown() override { fs::remove_all(root); }
    // Makes `folder` count as a content folder, which in these tests takes no more than a "scenes"
    // folder inside it. Missing parents are created too.
    fs::path withScenes(const fs::path& folder) {
        fs::create_directories(folder / "scenes");
        return folder;
    }
};

TEST_F(ContentLocation, TheFirstFolderWithScenesWins) {
    const fs::path bin = root / "prefix" / "bin";
    struct Case {
        const char* name;
        // Run on the fixture once the root has been emptied, to lay out the folders of this case.
        std::function<void(ContentLocation&)> setUp;
        std::string given;
        fs::path expected;  // empty: none found
    };
    // Found from the executable's folder by going up one level: prefix/bin leads to
    // prefix/share/clearround.
    const fs::path installed = root / "prefix" / "share" / "clearround";
    const Case cases[] = {
        {"installed", [&](ContentLocation& t) { t.withScenes(installed); }, "", installed},
        {"build tree", [&](ContentLocation& t) { t.withScenes(bin / "content"); }, "",
         bin / "content"},
        {"installed before the build tree",
         [&](ContentLocation& t) {
             t.withScenes(installed);
             t.withScenes(bin / "content");
         },
         "", installed},
        {"a share folder without scenes is passed over",
         [&](ContentLocation& t) {
             fs::create_directories(installed);
             t.withScenes(bin / "content");
         },
         "", bin / "content"},
        {"a given folder wins",
         [&](ContentLocation& t) {
             // An installed folder is there as well, so finding "mine" shows that the given one
             // comes first. In the case after this the given folder is missing, and the installed
             // one must not stand in for it.
             t.withScenes(installed);
             t.withScenes(t.root / "mine");
         },
         (root / "mine").string(), root / "mine"},
        {"a given folder is the only one tried",
         [&](ContentLocation& t) { t.withScenes(installed); },
         (root / "missing").string(),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing but the executable's folder; otherwise the folders of the
        // case before would still be found.
        fs::remove_all(root);
        fs::create_directories(bin);
        c.setUp(*this);
        std::string error;
        const fs::path found = findContentFolder(c.given, bin, error);
        EXPECT_EQ(found, c.expected);
        if (c.expected.empty()) {
            // Whichever way the search fails, the message has to name the option that sets the
            // folder.
            EXPECT_NE(error.find("--content"), std::string::npos) << error;
        }
    }
}

TEST_F(ContentLocation, NothingFoundSaysWhereItLooked) {
    const fs::path bin = root / "elsewhere" / "bin";
    fs::create_directories(bin);
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is put back right after the call,
    // before a failing check or the teardown, which removes this very folder.
    fs::current_path(root);  // no content folder in the working folder either
    std::string error;
    const fs::path found = findContentFolder("", bin, error);
    fs::current_path(before);
    EXPECT_TRUE(found.empty());
    // Both places derived from the executable's folder must be named: share/clearround beside bin,
    // and content inside it.
    EXPECT_NE(error.find((root / "elsewhere" / "share" / "clearround").string()), std::string::npos)
        << error;
    EXPECT_NE(error.find((bin / "content").string()), std::string::npos) << error;
}

TEST(RunningExecutable, IsTheTestItself) {
    const fs::path folder = runningExecutableFolder();
    ASSERT_FALSE(folder.empty());
    // Relies on the test program being called cr_core_tests, so renaming it means changing this
    // line too.
    EXPECT_TRUE(fs::exists(folder / "cr_core_tests"));
}

}  // namespace
}  // namespace cr
