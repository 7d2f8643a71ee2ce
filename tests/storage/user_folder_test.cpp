/*
 * Checks which folder defaultUserFolder() picks for different values of XDG_DATA_HOME while HOME
 * stays fixed. The fixture records both variables before each case and puts them back afterwards,
 * because the environment belongs to the whole process and would otherwise leak into later tests.
 */
#include "platform/storage/user_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace cr {
namespace {

struct FolderCase {
    const char* name;
    const char* xdgDataHome;  // nullptr: unset
    const char* expected;
};

class DefaultUserFolderTest : public ::testing::TestWithParam<FolderCase> {
  protected:
    void SetUp() override {
        for (const char* var : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = std::getenv(var);
            // The value is copied at once, since the pointer from getenv may not survive the
            // setenv calls in the test body. nullopt records a variable that was unset, which
            // TearDown must tell apart from one set to an empty string.
            saved_.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [var, value] : saved_) {
            if (value) {
                ::setenv(var.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(var.c_str());
            }
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(DefaultUserFolderTest, FollowsXdgDataHomeThenHome) {
    ::setenv("HOME", "/home/rider", 1);
    // nullptr removes the variable, while "" leaves it set but empty; both cases expect the HOME
    // fallback.
    if (GetParam().xdgDataHome) {
        ::setenv("XDG_DATA_HOME", GetParam().xdgDataHome, 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(defaultUserFolder(), std::filesystem::path(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Storage, DefaultUserFolderTest,
    ::testing::Values(FolderCase{"XdgSet", "/data/rider", "/data/rider/clearround"},
                      FolderCase{"XdgUnset", nullptr, "/home/rider/.local/share/clearround"},
                      FolderCase{"XdgEmpty", "", "/home/rider/.local/share/clearround"},
                      FolderCase{"XdgRelativeIsIgnored", "relative/data",
                                 "/home/rider/.local/share/clearround"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace cr
