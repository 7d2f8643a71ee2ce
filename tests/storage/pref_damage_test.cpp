// Damaged preference files: each one is kept aside under a new name, reported, and replaced by
// the backup (or by absent values when there is none). Nothing damaged is ever destroyed.
#include <sys/stat.h>

#include "platform/storage/durable_file.h"
#include "storage_test_util.h"

namespace cr::storage::test {
namespace {

// A file with a correct checksum over `values` (compact JSON text), so only the types are wrong.
std::string checked(const std::string& values) {
    // The checksum is taken over exactly the text that is inserted, so `values` may even be a
    // non-object or hold a bad key and still match its check. The file is then refused for its
    // content and not for its checksum.
    return "{\"format\":1,\"values\":" + values + ",\"check\":\"" + checkOf(values) + "\"}";
}

// `name` becomes part of the generated test name and so must be unique and free of spaces and
// punctuation. `make` is a plain function pointer, so its lambdas cannot capture; what they need
// comes in through `good`.
struct DamagedFile {
    const char* name;
    std::string (*make)(const std::string& good);  // damaged text, from a good file holding 7
};

// Each entry breaks one thing and keeps the rest plausible. BinaryGarbage passes its length of 6
// because it starts with a zero byte, at which a plain C string would end. LongerThanOneMiB puts
// 1048576 spaces before a good file; JSON allows leading whitespace, so only the size is wrong.
// The two Int32 entries lie one step outside the range of -2147483648 to 2147483647.
const DamagedFile kDamagedFiles[] = {
    {"Empty", [](const std::string&) { return std::string(); }},
    {"TornWrite", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"BinaryGarbage", [](const std::string&) { return std::string("\x00\xFF\x13\x89zz", 6); }},
    {"LongerThanOneMiB",
     [](const std::string& good) { return std::string(std::size_t{1} << 20, ' ') + good; }},
    {"NotAnObject", [](const std::string&) { return std::string("[1,2,3]"); }},
    {"KeyNotUtf8", [](const std::string&) { return checked("{\"\xFF\":7}"); }},
    {"NoFormat",
     [](const std::string&) {
         // Built by hand because checked() always writes a format. The checksum is right, so the
         // absent "format" is the only defect.
         const std::string v = "{\"highest_level\":7}";
         return "{\"values\":" + v + ",\"check\":\"" + checkOf(v) + "\"}";
     }},
    {"UnknownFormat",
     [](const std::string& good) {
         std::string text = good;
         // The 11 characters replaced are "format": 1 including its quotes and the space after the
         // colon, as the store writes it. If that layout changes, find returns npos and replace
         // throws, so the case fails instead of testing an undamaged file.
         text.replace(text.find("\"format\": 1"), 11, "\"format\": 2");
         return text;
     }},
    {"FormatIsText",
     [](const std::string& good) {
         std::string text = good;
         text.replace(text.find("\"format\": 1"), 11, "\"format\": \"1\"");
         return text;
     }},
    {"NoValues", [](const std::string&) { return std::string("{\"format\":1,\"check\":\"0\"}"); }},
    {"ValuesNotAnObject", [](const std::string&) { return checked("[7]"); }},
    {"NoCheck",
     [](const std::string&) {
         return std::string("{\"format\":1,\"values\":{\"highest_level\":7}}");
     }},
    {"CheckIsANumber",
     [](const std::string&) {
         return std::string("{\"format\":1,\"values\":{\"highest_level\":7},\"check\":12}");
     }},
    {"ChecksumMismatch",
     [](const std::string& good) {
         std::string text = good;
         // The value goes from 7 to 9, still a valid integer, while the stored check belongs to
         // the old text. Only comparing the checksum can reveal this.
         text.replace(text.find(": 7"), 3, ": 9");  // a hand edit or a flipped bit in a value
         return text;
     }},
    {"ValueIsText", [](const std::string&) { return checked("{\"highest_level\":\"7\"}"); }},
    {"ValueIsFraction", [](const std::string&) { return checked("{\"highest_level\":7.5}"); }},
    {"ValueIsBool", [](const std::string&) { return checked("{\"highest_level\":true}"); }},
    {"ValueIsNull", [](const std::string&) { return checked("{\"highest_level\":null}"); }},
    {"ValueAboveInt32",
     [](const std::string&) { return checked("{\"highest_level\":2147483648}"); }},
    {"ValueBelowInt32",
     [](const std::string&) { return checked("{\"highest_level\":-2147483649}"); }},
};

// Parameterised by a kind of damage and by whether a good backup exists, since the expected values
// differ between the two.
class DamagedFileTest
    : public StorageTest,
      public ::testing::WithParamInterface<std::tuple<DamagedFile, bool /*backup*/>> {
  protected:
    // Leaves prefs.bak holding 3 (when asked) and returns a good prefs.json text holding 7.
    std::string prepare(bool withBackup) {
        // Without a backup the good text is produced in a scratch folder, so that folder_ never
        // receives a prefs.bak. With one, the store saves 3 and then 7 in folder_ itself, and the
        // second save leaves 3 in the backup.
        PrefStore store = open(withBackup ? folder_ : root_ / "scratch");
        if (withBackup) {
            EXPECT_TRUE(store.set("highest_level", 3));
        }
        EXPECT_TRUE(store.set("highest_level", 7));
        std::string good = readFile(store.folder() / "prefs.json");
        // Needed in the scratch case, where nothing has created folder_ yet and the test is about
        // to write into it.
        fs::create_directories(folder_);
        // Drops messages from the preparation, so later log checks see only what the damaged file
        // causes.
        log_.clear();
        return good;
    }
};

TEST_P(DamagedFileTest, IsKeptAsideReportedAndReplacedByTheLastGoodState) {
    const DamagedFile& damage = std::get<0>(GetParam());
    const bool withBackup = std::get<1>(GetParam());
    // prepare's store is gone by the time the damaged text is written, so it cannot touch the file
    // afterwards.
    const std::string damaged = damage.make(prepare(withBackup));
    writeFile(current(), damaged);
    const fs::path kept = folder_ / "prefs.json.damaged-1";

    {
        PrefStore store = open();
        // Falls back to the backup's 3, or to 0 for an absent value. The has() check below tells
        // that 0 apart from a stored one.
        EXPECT_EQ(store.get("highest_level"), withBackup ? 3 : 0);
        EXPECT_EQ(store.has("highest_level"), withBackup);
        // Opening moves the damaged file away and does not write the backup's values back;
        // prefs.json returns with the next save.
        EXPECT_FALSE(fs::exists(current()));
        EXPECT_EQ(readFile(kept), damaged);
        EXPECT_TRUE(logged({current().string(), "damaged", kept.string()})) << logText();

        // Saving afterwards writes a fresh file and leaves the kept one alone.
        ASSERT_TRUE(store.set("highest_level", 8)) << logText();
    }
    // Checked again after the save, which must neither overwrite the kept file nor set another one
    // aside. The reopened store then proves that the new file is readable.
    EXPECT_EQ(readFile(kept), damaged);
    EXPECT_FALSE(fs::exists(folder_ / "prefs.json.damaged-2"));
    EXPECT_EQ(open().get("highest_level"), 8);
}

// Every kind of damage runs with and without a backup, giving names such as Empty_WithBackup and
// Empty_NoBackup.
INSTANTIATE_TEST_SUITE_P(Storage, DamagedFileTest,
                         ::testing::Combine(::testing::ValuesIn(kDamagedFiles), ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(std::get<0>(p.param).name) +
                                    (std::get<1>(p.param) ? "_WithBackup" : "_NoBackup");
                         });

using DamageHistoryTest = StorageTest;

// The save in between puts a good prefs.json in place, so the second damage is a separate event.
// It must take the next free number, as reusing damaged-1 would destroy the first kept file.
TEST_F(DamageHistoryTest, EachNewDamageGetsItsOwnName) {
    fs::create_directories(folder_);
    writeFile(current(), "first damage");
    {
        PrefStore store = open();
        ASSERT_TRUE(store.set("highest_level", 1));
    }
    writeFile(current(), "second damage");
    PrefStore store = open();
    EXPECT_EQ(readFile(folder_ / "prefs.json.damaged-1"), "first damage");
    EXPECT_EQ(readFile(folder_ / "prefs.json.damaged-2"), "second damage");
    EXPECT_TRUE(logged({"prefs.json.damaged-2"})) << logText();
}

// With neither file usable the store still opens, without values. Numbers are counted per file
// name, so both kept files end in damaged-1.
TEST_F(DamageHistoryTest, DamagedFileAndDamagedBackupAreBothKeptAndReported) {
    fs::create_directories(folder_);
    writeFile(current(), "bad current");
    writeFile(backup(), "bad backup");
    PrefStore store = open();
    EXPECT_FALSE(store.has("highest_level"));
    EXPECT_EQ(readFile(folder_ / "prefs.json.damaged-1"), "bad current");
    EXPECT_EQ(readFile(folder_ / "prefs.bak.damaged-1"), "bad backup");
    EXPECT_TRUE(logged({"prefs.json.damaged-1", "no usable backup"})) << logText();
    EXPECT_TRUE(logged({"prefs.bak.damaged-1"})) << logText();
}

// Something other than a file where a preference file belongs (a FIFO no one writes to, a
// folder) is reported and treated like a damaged file: the other file is used, nothing waits.
struct OddEntry {
    const char* name;
    bool atBackup;  // in place of prefs.bak instead of prefs.json
    bool fifo;      // a FIFO; otherwise a folder
    // Compared with the log only when the entry stands in for prefs.json.
    const char* reported;
};

const OddEntry kOddEntries[] = {
    {"FifoAsCurrent", false, true, "(a FIFO)"},
    {"FifoAsBackup", true, true, "(a FIFO)"},
    {"FolderAsCurrent", false, false, "(a folder)"},
};

class OddEntryTest : public StorageTest, public ::testing::WithParamInterface<OddEntry> {};

TEST_P(OddEntryTest, IsReportedAndTheOtherFileIsUsedWithoutWaiting) {
    const OddEntry& odd = GetParam();
    {
        PrefStore store = open();
        ASSERT_TRUE(store.set("highest_level", 3));
        ASSERT_TRUE(store.set("highest_level", 7));  // prefs.bak holds 3, prefs.json 7
    }
    const fs::path place = odd.atBackup ? backup() : current();
    // The good file has to go first: mkfifo fails on an existing path, and create_directory does
    // not replace a file.
    fs::remove(place);
    if (odd.fifo) {
        // Opening a FIFO for reading normally blocks until a writer appears, so a store that did
        // so would hang here rather than fail an assertion.
        ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
    } else {
        fs::create_directory(place);
    }
    PrefStore store = open();
    // With the backup replaced, prefs.json still gives 7; with prefs.json replaced, the backup
    // gives 3.
    EXPECT_EQ(store.get("highest_level"), odd.atBackup ? 7 : 3);
    if (!odd.atBackup) {
        EXPECT_TRUE(logged({current().string(), "not a regular file", odd.reported})) << logText();
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, OddEntryTest, ::testing::ValuesIn(kOddEntries),
                         [](const auto& p) { return std::string(p.param.name); });

// Calls the reader directly with a limit of 100 bytes; "big" holds 200. Each refusal must return
// false and name both the path and the reason.
TEST_F(DamageHistoryTest, ReadRegularFileRefusesWhatIsNotAFile) {
    fs::create_directories(folder_);
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeFile(folder_ / "big", std::string(200, 'x'));
    struct Case {
        fs::path path;
        const char* message;
    };
    const Case cases[] = {
        {fifo, "not a regular file (a FIFO)"},
        {folder_, "not a regular file (a folder)"},
        {"/dev/null", "not a regular file (a device)"},
        {folder_ / "missing", "no such file"},
        {folder_ / "big", "larger than the limit of 100 bytes"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that an error left from an earlier case cannot satisfy the
        // checks of a later one.
        std::string text, error;
        EXPECT_FALSE(readRegularFile(c.path, 100, text, error)) << c.path;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace cr::storage::test
