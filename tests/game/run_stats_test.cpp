// --stats: the per-second events cover every frame of the run, and the run's median is right.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game_world.h"
#include "platform/app/application.h"
#include "platform/app/run_stats.h"

namespace game {
namespace {

// Checks frame-time figures at two levels: a spread accumulator fed small hand-made samples, then
// a whole headless run whose trace is read back line by line. The table rows drive the first test;
// the second takes its numbers from the JSON events the application wrote.
struct SpreadCase {
    const char* name;
    std::vector<double> ms;
    double min, median, max;
};

TEST(MillisecondSpread, MinMedianAndMax) {
    // In the stall row four of the five samples are 16.0, so the middle one stays 16.0, where a
    // mean would jump to 512.8.
    const SpreadCase cases[] = {
        {"none", {}, 0.0, 0.0, 0.0},
        {"one", {16.6}, 16.6, 16.6, 16.6},
        {"odd count", {30.0, 10.0, 20.0}, 10.0, 20.0, 30.0},
        {"a stall does not move the median", {16.0, 16.0, 16.0, 16.0, 2500.0}, 16.0, 16.0, 2500.0},
        {"bad values are left out", {-1.0, std::nan(""), 5.0}, 5.0, 5.0, 5.0},
    };
    for (const SpreadCase& c : cases) {
        // A fresh accumulator for each row, so no samples carry over.
        cr::MillisecondSpread s;
        for (double ms : c.ms)
            s.add(ms);
        EXPECT_DOUBLE_EQ(s.min(), c.min) << c.name;
        EXPECT_DOUBLE_EQ(s.max(), c.max) << c.name;
        EXPECT_NEAR(s.median(), c.median, 0.05) << c.name;  // the median's bins are 0.05 ms
    }
}

TEST(RunStats, EventsCountEveryFrameAndGiveTheFigures) {
    StaticVariables::restoreInitialValues();
    const auto folder = test::freshFolder("run_stats");
    // Sits beside the data folder, not inside it, so it needs its own removal at the end.
    const auto trace = std::filesystem::path(folder.string() + "-trace.jsonl");
    ASSERT_EQ(cr::runApplication({"--headless", "--frames", "40", "--size", "160x120", "--stats",
                                  "--data-dir", folder.string(), "--trace", trace.string()}),
              0);
    std::ifstream in(trace);
    std::string line;
    int frames = 0, events = 0;
    while (std::getline(in, line)) {
        const auto event = nlohmann::json::parse(line);
        // The trace may hold other kinds of event, which lack these keys.
        if (event["event"] != "stats") continue;
        ++events;
        frames += event["frames"].get<int>();
        for (const char* spread : {"frame_ms", "cpu_ms"}) {
            const auto& s = event[spread];
            EXPECT_LE(s["min"].get<double>(), s["median"].get<double>()) << spread;
            EXPECT_LE(s["median"].get<double>(), s["max"].get<double>()) << spread;
        }
        EXPECT_FLOAT_EQ(event["render_scale"].get<float>(), 1.0f);
        EXPECT_GT(event["draw_calls"].get<int>(), 0);
        EXPECT_GT(event["texture_bytes"].get<std::int64_t>(), 0);
        EXPECT_GT(event["buffer_bytes"].get<std::int64_t>(), 0);
        EXPECT_GT(event["rss_bytes"].get<std::int64_t>(), 0);
    }
    EXPECT_GE(events, 1);
    // The counts must add up exactly, say 25 + 15: a lost partial second or a frame counted twice
    // changes the sum.
    EXPECT_EQ(frames, 40);
    std::filesystem::remove_all(folder);
    std::filesystem::remove(trace);
}

}  // namespace
}  // namespace game
