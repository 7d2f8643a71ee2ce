// Start to the first presented frame, as whole processes: the game (--headless --frames 1: the
// content registered, the build list and the first scene loaded, the renderer built, one frame
// drawn and presented, then the exit) against the smallest SDL2 + OpenGL ES 3 program (open,
// clear, present, exit). Both run on the offscreen driver, one after the other in each
// iteration, so the ratio comes from one run on one machine state. CR_STARTUP_COMPARE=PATH adds
// another build of the game to each iteration (before and after a change, interleaved).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program to its end; its wall time in seconds, or a negative value when it failed.
double runProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The game's start with a data folder of its own, removed afterwards (the first start on a
// device finds none).
double runGame(const std::string& game) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("cr_startup_bench_" + std::to_string(getpid()));
    const double seconds =
        runProcess({game, "--headless", "--frames", "1", "--data-dir", data.string()});
    std::filesystem::remove_all(data);
    return seconds;
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const char* compareWith = std::getenv("CR_STARTUP_COMPARE");
    double game = 0.0, empty = 0.0, other = 0.0;
    for (auto _ : state) {
        const double e = runProcess({CR_EMPTY_WINDOW, "--headless"});
        const double g = runGame(CR_GAME);
        const double o = compareWith ? runGame(compareWith) : 0.0;
        if (e < 0.0 || g < 0.0 || o < 0.0) {
            state.SkipWithError("a program could not be run or failed");
            break;
        }
        empty += e;
        game += g;
        other += o;
        state.SetIterationTime(g);
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["game_ms"] = game / n * 1000.0;
    state.counters["empty_window_ms"] = empty / n * 1000.0;
    if (empty > 0.0) state.counters["ratio_vs_empty"] = game / empty;
    if (compareWith) {
        state.counters["compared_ms"] = other / n * 1000.0;
        if (empty > 0.0) state.counters["compared_ratio_vs_empty"] = other / empty;
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
