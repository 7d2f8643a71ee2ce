/*
 * Gives each storage test its own folder on the real disk and records what the stores log.
 * StorageTest makes the folder before a test and deletes it afterwards; stores from open() append
 * to the shared log_, which logged() and logText() read. The file helpers let a test plant or
 * inspect bytes without going through a store.
 */
#pragma once
// Shared helpers for the storage tests: a real temporary folder per test and a log recorder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/pref_store.h"

namespace cr::storage::test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file format's checksum, computed independently: FNV-1a 64 over the compact "values" text.
inline std::string checkOf(const std::string& compactValues) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : compactValues) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits plus the terminating NUL; %016llx pads with zeros, so a hash of 0x1f
    // still gives sixteen characters.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so it needs a writable string, and pattern then
        // holds the real path.
        std::string pattern = (fs::temp_directory_path() / "cr_storage_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Only named here, not created, so a test can tell whether the store made it.
        folder_ = root_ / "data";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    PrefStore open() { return open(folder_); }
    // The log callback captures this, so a store must not outlive its fixture. Passing another
    // folder leaves folder_, and thus current(), backup() and temp(), unchanged.
    PrefStore open(const fs::path& folder) {
        return PrefStore(folder, [this](const std::string& line) { log_.push_back(line); });
    }

    // Whether some log line contains every one of `parts`.
    bool logged(std::initializer_list<std::string> parts) const {
        for (const std::string& line : log_) {
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string logText() const {
        std::string text;
        for (const std::string& line : log_)
            text += line + "\n";
        return text;
    }

    fs::path current() const { return folder_ / "prefs.json"; }
    fs::path backup() const { return folder_ / "prefs.bak"; }
    fs::path temp() const { return folder_ / "prefs.json.tmp"; }

    fs::path root_;
    fs::path folder_;
    std::vector<std::string> log_;
};

}  // namespace cr::storage::test
