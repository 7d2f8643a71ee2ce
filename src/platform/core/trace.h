#pragma once
// The trace: JSON Lines, one event a line, each with "frame", "t" (unscaled seconds since start)
// and "event". Only the engine writes it; tests and tools read it to see what the game did.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace cr {

class GameClock;

class Trace {
  public:
    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();

    // "-" writes to standard output. Returns false (with a message) when the file cannot be opened.
    bool open(const std::string& path, std::string& error);
    // Collects events in memory instead (tests read them with `lines`).
    void openInMemory();
    void close();
    bool enabled() const { return out_ != nullptr || inMemory_; }
    void setClock(const GameClock* clock) { clock_ = clock; }

    // Writes one event. `fields` is a JSON object whose members follow frame, t and event.
    void write(std::string_view event, const nlohmann::json& fields = nlohmann::json::object());

    const std::vector<nlohmann::json>& lines() const { return memory_; }
    void clearMemory() { memory_.clear(); }

    // The first write that failed (a full disk, a closed pipe), with the reason; empty while every
    // write went through. After one failure nothing more is written: a trace with a hole in it
    // would mislead whoever reads it, so the run is expected to end.
    const std::string& writeError() const { return writeError_; }

  private:
    std::FILE* out_ = nullptr;
    std::string path_;
    std::string writeError_;
    bool ownsFile_ = false;
    bool inMemory_ = false;
    std::vector<nlohmann::json> memory_;
    const GameClock* clock_ = nullptr;
};

}  // namespace cr
