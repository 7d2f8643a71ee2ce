// The store's normal life: values survive restarts, the backup holds the previous save, a crash
// mid-save leaves a loadable state, a folder that cannot be used never stops the game, and erased
// keys stay erased.
#include <climits>

#include "storage_test_util.h"

namespace cr::storage::test {
namespace {

using PrefStoreTest = StorageTest;

TEST_F(PrefStoreTest, FreshFolderReadsAbsentValuesAndIsNotCreatedByLoading) {
    PrefStore store = open();
    EXPECT_EQ(store.get("highest_level"), 0);
    EXPECT_FALSE(store.has("highest_level"));
    EXPECT_FALSE(fs::exists(folder_));
    EXPECT_TRUE(log_.empty()) << logText();
}

TEST_F(PrefStoreTest, ValuesSurviveRestart) {
    const std::vector<std::pair<std::string, int>> values = {
        {"highest_level", 12},
        {"", -1},  // empty key
        {"niveau \xC3\xA9t\xC3\xA9 \xE2\x9C\x93", 5},
        {"line\nbreak \"quoted\" \\ \t", 6},
        {std::string("nul\0inside", 10), 7},
        {"most", INT_MAX},
        {"least", INT_MIN},
    };
    {
        PrefStore store = open();
        for (const auto& [key, value] : values)
            ASSERT_TRUE(store.set(key, value)) << logText();
        ASSERT_TRUE(store.set("highest_level", 13));  // overwrite keeps the newest
    }
    PrefStore restarted = open();
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(restarted.has(key)) << key;
        EXPECT_EQ(restarted.get(key), key == "highest_level" ? 13 : value) << key;
    }
    EXPECT_FALSE(restarted.has("nul"));  // keys are compared whole, not up to a NUL
    EXPECT_FALSE(restarted.has("never_set"));
    EXPECT_TRUE(log_.empty()) << logText();
}

TEST_F(PrefStoreTest, FirstSetCreatesMissingFolderWithParents) {
    folder_ = root_ / "a" / "b" / "c";
    PrefStore store = open();
    ASSERT_TRUE(store.set("highest_level", 2)) << logText();
    EXPECT_TRUE(fs::is_regular_file(current()));
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_EQ(open().get("highest_level"), 2);
}

TEST_F(PrefStoreTest, BackupHoldsThePreviousSave) {
    PrefStore store = open();
    ASSERT_TRUE(store.set("highest_level", 3));
    EXPECT_FALSE(fs::exists(backup()));  // nothing to keep before the first save
    ASSERT_TRUE(store.set("highest_level", 7));
    ASSERT_TRUE(fs::exists(backup()));

    fs::remove(current());
    EXPECT_EQ(open().get("highest_level"), 3);
}

// The state a crash leaves between "current file becomes the backup" and "new file goes in":
// no prefs.json, the previous state in prefs.bak and the finished new file still under its
// temporary name. That save never returned, so the previous state is the right one to load.
TEST_F(PrefStoreTest, CrashBetweenRenamesLoadsPreviousStateAndDropsTemporaryFile) {
    {
        PrefStore store = open();
        ASSERT_TRUE(store.set("highest_level", 3));
        ASSERT_TRUE(store.set("highest_level", 7));
    }
    fs::rename(current(), temp());  // 7 under the temporary name; 3 in the backup
    {
        PrefStore store = open();
        EXPECT_EQ(store.get("highest_level"), 3);
        EXPECT_FALSE(fs::exists(temp()));
        EXPECT_TRUE(logged({temp().string(), "interrupted"})) << logText();
        EXPECT_TRUE(logged({current().string(), "missing", backup().string()})) << logText();
        ASSERT_TRUE(store.set("highest_level", 4));
    }
    EXPECT_EQ(open().get("highest_level"), 4);
}

TEST_F(PrefStoreTest, TornTemporaryFileIsIgnoredAndRemoved) {
    {
        PrefStore store = open();
        ASSERT_TRUE(store.set("highest_level", 5));
    }
    writeFile(temp(), "{\"format\":1,\"val");
    PrefStore store = open();
    EXPECT_EQ(store.get("highest_level"), 5);
    EXPECT_FALSE(fs::exists(temp()));
    EXPECT_TRUE(logged({temp().string()})) << logText();
    ASSERT_TRUE(store.set("highest_level", 6));
    EXPECT_EQ(open().get("highest_level"), 6);
}

TEST_F(PrefStoreTest, UnknownFieldsAreIgnored) {
    fs::create_directories(folder_);
    const std::string values = "{\"highest_level\":9}";
    writeFile(current(), "{\"note\":[1,{\"x\":null}],\"format\":1,\"values\":" + values +
                             ",\"check\":\"" + checkOf(values) + "\",\"written_by\":\"tool\"}");
    EXPECT_EQ(open().get("highest_level"), 9);
    EXPECT_TRUE(log_.empty()) << logText();
}

TEST_F(PrefStoreTest, KeyThatIsNotUtf8TextIsRefused) {
    PrefStore store = open();
    EXPECT_FALSE(store.set("bad\xFFkey", 1));
    EXPECT_FALSE(store.has("bad\xFFkey"));
    EXPECT_TRUE(logged({"UTF-8"})) << logText();
    ASSERT_TRUE(store.set("good", 2));  // the store still works for proper keys
    EXPECT_EQ(open().get("good"), 2);
}

// Values set together go to the disk in one save (the backup keeps the state before them, not
// half of them), and one key that is not text refuses the whole set.
TEST_F(PrefStoreTest, ValuesSetTogetherAreOneSaveAndStandOrFallTogether) {
    PrefStore store = open();
    ASSERT_TRUE(store.set("highest_level", 3));
    ASSERT_TRUE(store.setAll({{"best_time", 61500}, {"best_date", 20270102}}));
    fs::remove(current());
    PrefStore before = open();  // the backup: the state before the pair, without either
    EXPECT_EQ(before.get("highest_level"), 3);
    EXPECT_FALSE(before.has("best_time"));
    EXPECT_FALSE(before.has("best_date"));

    PrefStore again = open();
    EXPECT_FALSE(again.setAll({{"best_time", 1}, {"bad\xFFkey", 2}}));
    EXPECT_FALSE(again.has("best_time"));
    EXPECT_TRUE(logged({"UTF-8"})) << logText();
}

// A damaged file that appears after loading (another program, a disk fault) must not be moved
// over the good backup when the next save retires the current file.
TEST_F(PrefStoreTest, FileDamagedAfterLoadIsKeptAsideNotMadeTheBackup) {
    PrefStore store = open();
    ASSERT_TRUE(store.set("highest_level", 3));
    ASSERT_TRUE(store.set("highest_level", 7));
    const std::string goodBackup = readFile(backup());
    writeFile(current(), "scrambled");

    ASSERT_TRUE(store.set("highest_level", 8)) << logText();
    EXPECT_EQ(readFile(backup()), goodBackup);
    const fs::path kept = folder_ / "prefs.json.damaged-1";
    EXPECT_EQ(readFile(kept), "scrambled");
    EXPECT_TRUE(logged({kept.string()})) << logText();
    EXPECT_EQ(open().get("highest_level"), 8);
}

// Tests run as root, so permissions cannot make a folder unwritable; a path that cannot be a
// folder can.
struct UnusableFolder {
    const char* name;
    fs::path (*make)(const fs::path& root);  // builds the obstacle, returns the store's folder
};

class UnusableFolderTest : public StorageTest,
                           public ::testing::WithParamInterface<UnusableFolder> {};

const UnusableFolder kUnusableFolders[] = {
    {"FolderIsARegularFile",
     [](const fs::path& root) {
         writeFile(root / "file", "not a folder");
         return root / "file";
     }},
    {"FolderUnderARegularFile",
     [](const fs::path& root) {
         writeFile(root / "file", "not a folder");
         return root / "file" / "sub" / "deeper";
     }},
    {"CurrentFileIsAFolder",
     [](const fs::path& root) {
         fs::create_directories(root / "data" / "prefs.json" / "inside");
         return root / "data";
     }},
};

TEST_P(UnusableFolderTest, SetFailsWithOneLogLineAndKeepsTheValueInMemory) {
    folder_ = GetParam().make(root_);
    PrefStore store = open();
    EXPECT_EQ(store.get("highest_level"), 0);

    for (int value : {4, 5}) {
        const std::size_t linesBefore = log_.size();
        EXPECT_FALSE(store.set("highest_level", value));
        EXPECT_EQ(store.get("highest_level"), value);
        EXPECT_TRUE(store.has("highest_level"));
        ASSERT_EQ(log_.size(), linesBefore + 1) << logText();
        EXPECT_NE(log_.back().find("could not save"), std::string::npos) << log_.back();
        EXPECT_NE(log_.back().find(root_.string()), std::string::npos) << log_.back();
    }
    EXPECT_FALSE(fs::exists(temp()));
    if (fs::is_regular_file(root_ / "file")) {
        EXPECT_EQ(readFile(root_ / "file"), "not a folder");
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, UnusableFolderTest, ::testing::ValuesIn(kUnusableFolders),
                         [](const auto& p) { return std::string(p.param.name); });

// Erasing keys: the kept keys and the erased ones both hold across a restart, the save goes the
// same crash-safe way as a set (the previous state stays as the backup), and a folder that cannot
// be written keeps the erase in memory with one log line.
using PrefEraseTest = StorageTest;

bool isBest(std::string_view key) {
    return key.starts_with("Best.");
}

TEST_F(PrefEraseTest, ErasedKeysStayGoneAfterARestartAndTheOthersStay) {
    {
        PrefStore store = open();
        for (const char* key : {"Best.1.1.Left", "Best.1.1.Date", "Best.10.2.Left",
                                "UnlockedLevels", "Setting.SoundVolume", "BestFriend", "xBest.1"})
            ASSERT_TRUE(store.set(key, 5)) << logText();
        ASSERT_TRUE(store.eraseIf(isBest)) << logText();
        EXPECT_FALSE(store.has("Best.1.1.Left"));
    }
    PrefStore restarted = open();
    for (const char* gone : {"Best.1.1.Left", "Best.1.1.Date", "Best.10.2.Left"})
        EXPECT_FALSE(restarted.has(gone)) << gone;
    for (const char* kept : {"UnlockedLevels", "Setting.SoundVolume", "BestFriend", "xBest.1"})
        EXPECT_EQ(restarted.get(kept), 5) << kept;
    EXPECT_FALSE(fs::exists(temp()));
}

TEST_F(PrefEraseTest, TheStateBeforeTheEraseIsTheBackupAndNothingMatchingSavesNothing) {
    PrefStore store = open();
    ASSERT_TRUE(store.set("Best.3.1.Left", 4000));
    ASSERT_TRUE(store.eraseIf(isBest));
    // A crash that lost the new file leaves the state before the erase, never a torn one.
    fs::remove(current());
    EXPECT_EQ(open().get("Best.3.1.Left"), 4000);

    const auto before = fs::last_write_time(backup());
    EXPECT_TRUE(store.eraseIf(isBest));  // nothing left to erase: no save
    EXPECT_FALSE(fs::exists(current()));
    EXPECT_EQ(fs::last_write_time(backup()), before);
}

TEST_F(PrefEraseTest, AFolderThatCannotBeWrittenKeepsTheEraseInMemoryAndSaysSo) {
    writeFile(root_ / "file", "not a folder");
    PrefStore store = open(root_ / "file");
    store.set("Best.1.1.Left", 1);  // fails too: memory only
    log_.clear();
    EXPECT_FALSE(store.eraseIf(isBest));
    EXPECT_FALSE(store.has("Best.1.1.Left"));
    ASSERT_EQ(log_.size(), 1u) << logText();
    EXPECT_TRUE(logged({"could not save after removing 1 key"})) << logText();
}

// Setting and erasing in one change is one save: the backup holds the state before the whole
// change (two saves would leave the state after the set as the backup), and a key that is not
// text refuses the erase as well as the set.
TEST_F(PrefEraseTest, ASetWithAnEraseIsOneSaveAndStandsOrFallsWhole) {
    PrefStore store = open();
    ASSERT_TRUE(store.setAll({{"UnlockedLevels", 7}, {"Best.4.1.Left", 3000}}));
    ASSERT_TRUE(store.change({{"UnlockedLevels", 1}}, isBest)) << logText();
    EXPECT_EQ(open().get("UnlockedLevels"), 1);
    EXPECT_FALSE(open().has("Best.4.1.Left"));
    fs::remove(current());
    PrefStore before = open();
    EXPECT_EQ(before.get("UnlockedLevels"), 7);
    EXPECT_EQ(before.get("Best.4.1.Left"), 3000);

    PrefStore again = open();
    EXPECT_FALSE(again.change({{"bad\xFFkey", 1}}, isBest));
    EXPECT_EQ(again.get("Best.4.1.Left"), 3000);
    EXPECT_TRUE(logged({"UTF-8"})) << logText();

    // A key that is set is never erased by the same change, whatever `drop` says of it.
    ASSERT_TRUE(again.change({{"Best.9.2.Left", 5}}, isBest));
    EXPECT_EQ(open().get("Best.9.2.Left"), 5);
    EXPECT_FALSE(open().has("Best.4.1.Left"));
}

}  // namespace
}  // namespace cr::storage::test
