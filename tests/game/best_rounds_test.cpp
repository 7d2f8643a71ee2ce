// Best rounds: the store's rule, what reaches the disk, old and damaged preference files and a
// folder that takes no writes; "New best!" over whole rides; the best time and the rosette on
// the level selection.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

#include "game_world.h"
#include "platform/storage/durable_file.h"
#include "platform/storage/pref_file.h"
#include "rider/camera_rotation.h"
#include "state/best_rounds.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using test::GameWorld;

constexpr int kOldDate = 20260101;
constexpr int kToday = 20270102;

std::string readFile(const fs::path& path) {
    std::string text, error;
    EXPECT_TRUE(cr::storage::readRegularFile(path, 1 << 20, text, error)) << error;
    return text;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void storeBest(cr::Preferences& prefs, int level, int horse, int left, int date = kOldDate) {
    prefs.set(bestLeftKey(level, horse), left);
    prefs.set(bestDateKey(level, horse), date);
}

// ---- the store -------------------------------------------------------------------------------

class BestRoundStore : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = test::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { fs::remove_all(folder); }
    // The preferences as a new run of the app finds them in the folder.
    cr::Preferences& reopen() {
        prefs = std::make_unique<cr::Preferences>();
        prefs->open(folder, [this](const std::string& line) { log.push_back(line); });
        return *prefs;
    }

    fs::path folder;
    std::unique_ptr<cr::Preferences> prefs;
    std::vector<std::string> log;
};

TEST_F(BestRoundStore, AWonRoundReplacesTheBestOnlyWhenItLeftMoreTime) {
    const struct {
        const char* name;
        std::optional<int> stored;  // milliseconds left of the stored best
        int ridden;
        bool newBest;
        int leftAfter;
        int dateAfter;
    } cases[] = {
        {"no best yet", std::nullopt, 50000, true, 50000, kToday},
        {"no best yet, the last moment", std::nullopt, 0, true, 0, kToday},
        {"one millisecond more", 40000, 40001, true, 40001, kToday},
        {"equal", 40000, 40000, false, 40000, kOldDate},
        {"one millisecond less", 40000, 39999, false, 40000, kOldDate},
        {"a stored time no round leaves", -5, 100, true, 100, kToday},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        if (c.stored) storeBest(reopen(), 4, 1, *c.stored);
        EXPECT_EQ(recordWonRound(reopen(), 4, 1, {c.ridden, kToday}), c.newBest);
        // As the next run reads it from the disk.
        const std::optional<BestRound> best = storedBest(reopen(), 4, 1);
        ASSERT_TRUE(best.has_value());
        EXPECT_EQ(best->millisecondsLeft, c.leftAfter);
        EXPECT_EQ(best->date, c.dateAfter);
    }
}

TEST_F(BestRoundStore, LevelsAndHorsesEachKeepTheirOwnBest) {
    cr::Preferences& p = reopen();
    EXPECT_TRUE(recordWonRound(p, 3, 1, {30000, kToday}));
    EXPECT_FALSE(storedBest(p, 3, 2).has_value());
    EXPECT_FALSE(storedBest(p, 4, 1).has_value());
    EXPECT_FALSE(storedBest(p, 2, 1).has_value());
    // A slower round is a first best for the other horse and the next level, and touches no other.
    EXPECT_TRUE(recordWonRound(p, 3, 2, {10000, kToday}));
    EXPECT_TRUE(recordWonRound(p, 4, 1, {20000, kToday}));
    EXPECT_TRUE(recordWonRound(p, 10, 2, {5000, kToday}));
    EXPECT_EQ(storedBest(reopen(), 3, 1)->millisecondsLeft, 30000);
    EXPECT_EQ(storedBest(*prefs, 3, 2)->millisecondsLeft, 10000);
    EXPECT_EQ(storedBest(*prefs, 4, 1)->millisecondsLeft, 20000);
    EXPECT_EQ(storedBest(*prefs, 10, 2)->millisecondsLeft, 5000);
    EXPECT_EQ(bestLeftKey(10, 2), "Best.10.2.Left");
    EXPECT_EQ(bestDateKey(3, 1), "Best.3.1.Date");
}

TEST_F(BestRoundStore, PairsTheGameDoesNotHaveAreNeitherReadNorWritten) {
    cr::Preferences& p = reopen();
    const std::pair<int, int> pairs[] = {{0, 1}, {11, 1}, {-3, 1}, {1, 0}, {1, 3}};
    for (const auto& [level, horse] : pairs) {
        SCOPED_TRACE(bestLeftKey(level, horse));
        p.set(bestLeftKey(level, horse), 1000);  // even where something put one there
        EXPECT_FALSE(storedBest(p, level, horse).has_value());
        EXPECT_FALSE(recordWonRound(p, level, horse, {2000, kToday}));
        EXPECT_EQ(p.get(bestLeftKey(level, horse)), 1000);
        EXPECT_FALSE(p.has(bestDateKey(level, horse)));
    }
}

// Two separate saves would have moved the first one's file to the backup; one save leaves the
// backup as it was before the round (here: none), so time and date never tear apart.
TEST_F(BestRoundStore, TimeAndDateReachTheDiskInOneSave) {
    ASSERT_TRUE(recordWonRound(reopen(), 2, 1, {12345, kToday}));
    EXPECT_FALSE(fs::exists(folder / "prefs.bak"));
    const auto onDisk = cr::storage::decodePrefFile(readFile(folder / "prefs.json"));
    ASSERT_TRUE(onDisk.ok) << onDisk.problem;
    EXPECT_EQ(onDisk.values,
              (cr::storage::PrefValues{{"Best.2.1.Date", kToday}, {"Best.2.1.Left", 12345}}));
}

// What the level selection shows from the stored milliseconds reads as the clock read at the
// finish, right up to the edge of each second.
TEST(BestRoundTime, StoredMillisecondsShowTheClocksMinutesAndSeconds) {
    for (float seconds : {63.9999f, 64.0f, 59.9999f, 60.0f, 119.99999f, 0.9999f, 0.0004f, 219.5f}) {
        SCOPED_TRACE(seconds);
        const int ms = millisecondsOf(seconds);
        EXPECT_EQ(ms, static_cast<int>(std::trunc(static_cast<double>(seconds) * 1000.0)));
        EXPECT_EQ(MainScript::ToHourseMinutesSeconds(ms / 1000.0f),
                  MainScript::ToHourseMinutesSeconds(seconds));
    }
    EXPECT_EQ(millisecondsOf(-1.0f), 0);
    EXPECT_EQ(millisecondsOf(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(millisecondsOf(1e12f), std::numeric_limits<int>::max());
    const int today = todayLocalDate();
    EXPECT_GE(today / 10000, 2024);
    EXPECT_GE(today / 100 % 100, 1);
    EXPECT_LE(today / 100 % 100, 12);
    EXPECT_GE(today % 100, 1);
    EXPECT_LE(today % 100, 31);
}

// ---- whole rides -----------------------------------------------------------------------------

bool shown(GameWorld& g, const std::string& path) {
    cr::Entity* e = g.find(path);
    return e && e->activeInHierarchy();
}

// A won ride on the test course: the briefing closed, `wait` seconds standing at the start while
// the clock runs, straight through the ten hurdles to the finish, then the success panel. Gives
// what the panel says about the best round.
std::string winARound(GameWorld& g, double wait) {
    g.frames(1);
    g.closeBriefing();
    g.seconds(wait);
    EXPECT_TRUE(g.rideForward(
        {0, 0, 0}, [&] { return g.find("Camera")->component<CameraRotation>()->enabled(); }));
    g.seconds(5.1);
    EXPECT_TRUE(shown(g, "Canvas/SuccessPanel"));
    // The panel's own texts are written beside it, never replaced.
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinHurdles"), "10/10");
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinFaults"), "0");
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinTime"), g.clock().Timer);
    return g.text("Canvas/SuccessPanel/WinNewBest");
}

void restart(GameWorld& g) {
    EXPECT_TRUE(g.press("WinRestart"));
    g.frames(2);
}

int storedLeft(GameWorld& g) {
    const auto best =
        storedBest(g.world.prefs(), StaticVariables::levelId, StaticVariables::PlayerID);
    return best ? best->millisecondsLeft : -1;
}

TEST(NewBest, ShownOnlyWhenTheRideLeftMoreTimeThanTheBest) {
    GameWorld g({.animal = 2}, "new_best");
    EXPECT_EQ(winARound(g, 1.0), "New best!") << "the first won round is a best";
    const int first = storedLeft(g);
    EXPECT_EQ(first, millisecondsOf(g.clock().TargetTime));
    EXPECT_EQ(g.world.prefs().get(bestDateKey(1, 2)), todayLocalDate());
    EXPECT_FALSE(storedBest(g.world.prefs(), 1, 1).has_value()) << "the other horse has none";

    restart(g);
    EXPECT_EQ(winARound(g, 2.0), "") << "a second slower";
    EXPECT_EQ(storedLeft(g), first);

    restart(g);
    EXPECT_EQ(winARound(g, 0.0), "New best!") << "a second faster";
    EXPECT_NEAR(storedLeft(g) - first, 1000, 50);
}

TEST(NewBest, AFailedRideStoresNothing) {
    GameWorld g({}, "failed_ride");
    g.frames(1);
    g.closeBriefing();
    ASSERT_TRUE(g.rideForward({8, 0, 0}, [&] { return g.manager().FaultCounter >= 10; }));
    g.seconds(5.1);
    EXPECT_TRUE(shown(g, "Canvas/FailPanel"));
    EXPECT_FALSE(storedBest(g.world.prefs(), 1, 1).has_value());
    EXPECT_EQ(g.text("Canvas/SuccessPanel/WinNewBest"), "");
}

// The preferences of `g` read again from its folder, as the next start of the app reads them.
void reopenPrefs(GameWorld& g) {
    g.world.prefs().open(g.folder, [&g](const std::string& line) { g.world.log(line); });
}

bool logged(GameWorld& g, const std::string& piece) {
    for (const auto& line : g.world.trace().lines()) {
        if (line["event"] == "log" &&
            line["value"].get<std::string>().find(piece) != std::string::npos)
            return true;
    }
    return false;
}

std::string prefsText(const cr::storage::PrefValues& values) {
    return cr::storage::encodePrefFile(values);
}

// A file written before there were best rounds: the progress loads, the first won round is a
// new best beside it, and the progress keeps its meaning.
TEST(StoredFiles, AFileWithoutBestRoundsLoadsAndPlaysAsBefore) {
    GameWorld g({}, "old_file");
    writeFile(g.folder / "prefs.json", prefsText({{"UnlockedLevels", 3}}));
    reopenPrefs(g);
    EXPECT_EQ(g.world.prefs().get("UnlockedLevels"), 3);
    EXPECT_FALSE(storedBest(g.world.prefs(), 1, 1).has_value());
    EXPECT_EQ(winARound(g, 0.0), "New best!");
    reopenPrefs(g);
    EXPECT_EQ(g.world.prefs().get("UnlockedLevels"), 3);
    EXPECT_GT(storedLeft(g), 0);
    EXPECT_FALSE(logged(g, "damaged"));
}

TEST(StoredFiles, ADamagedFileIsKeptAsideAndTheGameRidesOn) {
    const struct {
        const char* name;
        std::optional<cr::storage::PrefValues> backup;
        const char* newBest;  // what the success panel then says
    } cases[] = {
        {"a good backup with a best no ride beats",
         cr::storage::PrefValues{
             {"UnlockedLevels", 2}, {"Best.1.1.Left", 84990}, {"Best.1.1.Date", kOldDate}},
         ""},
        {"no backup", std::nullopt, "New best!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameWorld g({}, "damaged_file");
        writeFile(g.folder / "prefs.json", "{\"format\":1,\"values\":{\"Best.1.1.Le");
        if (c.backup) writeFile(g.folder / "prefs.bak", prefsText(*c.backup));
        reopenPrefs(g);
        EXPECT_EQ(readFile(g.folder / "prefs.json.damaged-1"),
                  "{\"format\":1,\"values\":{\"Best.1.1.Le");
        EXPECT_TRUE(logged(g, "damaged"));
        EXPECT_EQ(storedLeft(g), c.backup ? 84990 : -1);
        EXPECT_EQ(winARound(g, 0.0), c.newBest);
        reopenPrefs(g);
        EXPECT_GT(storedLeft(g), 0);
        EXPECT_EQ(g.world.prefs().get("UnlockedLevels"), c.backup ? 2 : 1);
    }
}

// Tests run as root, so permissions cannot make a folder unwritable; a path that cannot be a
// folder can, and so can a folder standing where the save writes its temporary file.
TEST(StoredFiles, AFolderThatTakesNoWritesLosesNothingAndSaysSo) {
    {
        SCOPED_TRACE("the data folder lies under a regular file");
        GameWorld g({}, "no_folder");
        writeFile(g.folder / "file", "not a folder");
        g.world.prefs().open(g.folder / "file" / "data",
                             [&g](const std::string& line) { g.world.log(line); });
        EXPECT_EQ(winARound(g, 0.0), "New best!");
        EXPECT_GT(storedLeft(g), 0) << "kept for the rest of the run";
        EXPECT_TRUE(logged(g, "could not save \"Best.1.1.Date\" = "));
        EXPECT_EQ(readFile(g.folder / "file"), "not a folder");
    }
    {
        SCOPED_TRACE("the save cannot write its temporary file");
        GameWorld g({}, "no_save");
        const std::string before = prefsText(
            {{"UnlockedLevels", 4}, {"Best.1.1.Left", 1000}, {"Best.1.1.Date", kOldDate}});
        writeFile(g.folder / "prefs.json", before);
        fs::create_directories(g.folder / "prefs.json.tmp" / "in the way");
        reopenPrefs(g);
        ASSERT_EQ(storedLeft(g), 1000);
        EXPECT_EQ(winARound(g, 0.0), "New best!");
        EXPECT_GT(storedLeft(g), 1000);
        EXPECT_TRUE(logged(g, "could not save \"Best.1.1.Date\" = "));
        EXPECT_TRUE(logged(g, "the values are kept in memory only"));
        EXPECT_EQ(readFile(g.folder / "prefs.json"), before) << "the stored progress is untouched";
    }
}

// ---- the level selection ---------------------------------------------------------------------

TEST(Rosettes, OnlyUnlockedLevelsWithABestRoundOfTheChosenHorseShowOne) {
    GameWorld g(test::shippedFromTheMenu(), "rosettes");
    g.ui->setVirtualScreen({800, 480});
    cr::Preferences& p = g.world.prefs();
    p.set("UnlockedLevels", 4);
    storeBest(p, 2, 1, 61500);
    storeBest(p, 3, 2, 30999);
    storeBest(p, 7, 1, 50000);  // a locked level: it must look as if never ridden
    p.set(bestLeftKey(1, 1), -5);

    const auto expectLevels = [&](const std::map<int, std::string>& times) {
        for (int level = 1; level <= 10; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            const std::string button = "Canvas/Level" + std::to_string(level);
            const auto it = times.find(level);
            const std::string time = it == times.end() ? "" : it->second;
            EXPECT_EQ(g.text(button + "/BestTime"), time);
            EXPECT_EQ(shown(g, button + "/Rosette"), !time.empty());
            EXPECT_EQ(shown(g, button + "/Lock"), level > 4);
        }
    };
    const auto rosettesDrawn = [&] {
        int n = 0;
        for (const cr::UiDrawCommand& c : g.ui->drawList()) {
            if (c.kind == cr::UiDrawCommand::Kind::Rect && c.sprite == "rosette") ++n;
            if (c.kind == cr::UiDrawCommand::Kind::Text && c.text.size() == 5 && c.text[2] == ':') {
                EXPECT_GE(c.pixelSize, 14.0f) << c.text << " is too small to read at 800x480";
            }
        }
        return n;
    };

    ASSERT_TRUE(g.press("PlayButton"));
    ASSERT_TRUE(g.reach("AnimalSelection"));
    ASSERT_TRUE(g.press("GoButton"));
    ASSERT_TRUE(g.reach("LevelSelection"));
    expectLevels({{2, "01:01"}});
    EXPECT_EQ(rosettesDrawn(), 1);

    ASSERT_TRUE(g.press("BackButton"));
    ASSERT_TRUE(g.reach("AnimalSelection"));
    ASSERT_TRUE(g.press("ForwardButton"));
    g.frames(2);
    ASSERT_TRUE(g.press("GoButton"));
    ASSERT_TRUE(g.reach("LevelSelection"));
    ASSERT_EQ(StaticVariables::PlayerID, 2);
    expectLevels({{3, "00:30"}});
    EXPECT_EQ(rosettesDrawn(), 1);
}

}  // namespace
}  // namespace game
