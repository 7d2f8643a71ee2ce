// The start as whole processes: the game (--headless --frames 1 --mark-presents: its launch
// screen presented as soon as its display is open, then the renderer built, the first scene
// loaded, its first frame drawn and presented, then the exit) against the smallest SDL2 +
// OpenGL ES 3 program (open, clear, present, exit). Each process is timed from spawn to the line
// it prints at its first present, to the game's "first game frame" line, and to its exit. Both
// run on the offscreen driver, one after the other in each iteration, so the ratios come from one
// run on one machine state. CR_STARTUP_COMPARE=PATH adds another build of the game to each
// iteration (before and after a change, interleaved).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Seconds from spawn to the process's first present, to its first game frame (the empty program
// has none: 0) and to its exit; `ok` false when it could not be run, failed, or printed other
// lines than the marks.
struct StartTimes {
    double firstPresent = 0.0;
    double firstGameFrame = 0.0;
    double exit = 0.0;
    bool ok = false;
};

StartTimes runProcess(std::vector<std::string> args, bool game) {
    StartTimes times;
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return times;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return times;
    }
    auto since = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    std::vector<std::string> lines;
    FILE* stream = fdopen(out[0], "r");
    char line[256];
    while (stream && std::fgets(line, sizeof line, stream)) {
        const std::string text(line);
        if (text == "first present\n" && lines.empty()) times.firstPresent = since();
        if (text == "first game frame\n" && lines.size() == 1) times.firstGameFrame = since();
        lines.push_back(text);
    }
    if (stream) std::fclose(stream);
    int status = 0;
    const bool exited = waitpid(pid, &status, 0) == pid;
    times.exit = since();
    const std::vector<std::string> expected =
        game ? std::vector<std::string>{"first present\n", "first game frame\n"}
             : std::vector<std::string>{"first present\n"};
    times.ok = exited && WIFEXITED(status) && WEXITSTATUS(status) == 0 && lines == expected;
    return times;
}

// The game's start with a data folder of its own, removed afterwards (the first start on a
// device finds none).
StartTimes runGame(const std::string& game) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("cr_startup_bench_" + std::to_string(getpid()));
    const StartTimes times = runProcess(
        {game, "--headless", "--frames", "1", "--mark-presents", "--data-dir", data.string()},
        true);
    std::filesystem::remove_all(data);
    return times;
}

struct Totals {
    double firstPresent = 0.0, firstGameFrame = 0.0, exit = 0.0;
    void add(const StartTimes& t) {
        firstPresent += t.firstPresent;
        firstGameFrame += t.firstGameFrame;
        exit += t.exit;
    }
};

void report(benchmark::State& state, const std::string& name, const Totals& game,
            const Totals& empty, double n) {
    state.counters[name + "_first_present_ms"] = game.firstPresent / n * 1000.0;
    state.counters[name + "_first_game_frame_ms"] = game.firstGameFrame / n * 1000.0;
    state.counters[name + "_exit_ms"] = game.exit / n * 1000.0;
    if (empty.firstPresent <= 0.0 || empty.exit <= 0.0) return;
    state.counters[name + "_first_present_ratio"] = game.firstPresent / empty.firstPresent;
    state.counters[name + "_first_game_frame_ratio"] = game.firstGameFrame / empty.firstPresent;
    state.counters[name + "_exit_ratio"] = game.exit / empty.exit;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const char* compareWith = std::getenv("CR_STARTUP_COMPARE");
    Totals game, empty, other;
    for (auto _ : state) {
        const StartTimes e = runProcess({CR_EMPTY_WINDOW, "--headless"}, false);
        const StartTimes g = runGame(CR_GAME);
        const StartTimes o = compareWith ? runGame(compareWith) : StartTimes{0, 0, 0, true};
        if (!e.ok || !g.ok || !o.ok) {
            state.SkipWithError("a program could not be run, failed, or did not mark its presents");
            break;
        }
        empty.add(e);
        game.add(g);
        other.add(o);
        state.SetIterationTime(g.firstPresent);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["empty_first_present_ms"] = empty.firstPresent / n * 1000.0;
    state.counters["empty_exit_ms"] = empty.exit / n * 1000.0;
    report(state, "game", game, empty, n);
    if (compareWith) report(state, "compared", other, empty, n);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
