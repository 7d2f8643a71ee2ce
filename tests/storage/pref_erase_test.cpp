// Erasing keys: the kept keys and the erased ones both hold across a restart, the save goes the
// same crash-safe way as a set (the previous state stays as the backup), and a folder that cannot
// be written keeps the erase in memory with one log line.
#include "storage_test_util.h"

namespace cr::storage::test {
namespace {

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

}  // namespace
}  // namespace cr::storage::test
