/*
 * Turns each event into one JSON line and sends it to a file, standard output or memory. Both ways
 * of opening close the previous target first, and write does nothing while no target is open. A
 * failed write records its reason and closes the trace, which makes later calls return early.
 */
#include "platform/core/trace.h"

#include <cerrno>
#include <cstring>

#include "platform/core/game_clock.h"

namespace cr {

Trace::~Trace() {
    close();
}

bool Trace::open(const std::string& path, std::string& error) {
    close();
    path_ = path == "-" ? "standard output" : path;
    writeError_.clear();
    if (path == "-") {
        out_ = stdout;
        ownsFile_ = false;
        return true;
    }
    out_ = std::fopen(path.c_str(), "w");
    if (!out_) {
        error = "cannot open trace file " + path + ": " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

void Trace::openInMemory() {
    close();
    inMemory_ = true;
}

void Trace::close() {
    if (out_) {
        std::fflush(out_);
        // Standard output is flushed but left open, since the rest of the process may still use
        // it.
        if (ownsFile_) std::fclose(out_);
    }
    out_ = nullptr;
    ownsFile_ = false;
    inMemory_ = false;
}

void Trace::write(std::string_view event, const nlohmann::json& fields) {
    if (!enabled()) return;
    // An ordered object keeps frame, t and event first, as readers expect.
    nlohmann::ordered_json line;
    // Without a clock, both frame and t are written as 0.
    line["frame"] = clock_ ? clock_->frame() : 0;
    line["t"] = clock_ ? clock_->unscaledTime() : 0.0;
    line["event"] = event;
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            line[it.key()] = it.value();
    }
    if (inMemory_) memory_.push_back(nlohmann::json::parse(line.dump()));
    if (out_) {
        const std::string text =
            line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Flushing every line makes a full disk show up at the event that hit it, not at close.
        const bool written = std::fwrite(text.data(), 1, text.size(), out_) == text.size() &&
                             std::fputc('\n', out_) != EOF && std::fflush(out_) == 0;
        if (!written) {
            // Built before close, whose own flush could change errno.
            writeError_ = "cannot write the trace to " + path_ + ": " + std::strerror(errno);
            close();
        }
    }
}

}  // namespace cr
