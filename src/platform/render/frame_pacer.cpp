#include "platform/render/frame_pacer.h"

#include <algorithm>
#include <cstdint>

#include "platform/render/software_rasteriser.h"

namespace cr::render {
namespace {

// A fence that does not signal in this long belongs to a lost or reset GPU: it is dropped and
// the frame goes on rather than the game hanging.
constexpr GLuint64 kLongestFenceWaitNs = 2'000'000'000;
// Timer results are read a few frames late, when they are ready; more pending queries than this
// means results never come (a disjoint GPU), and the oldest are dropped.
constexpr std::size_t kMostPendingQueries = 8;
// A software rasteriser has answered a first query with minutes; no frame takes that long.
constexpr GLuint64 kLongestPlausibleFrameNs = 60'000'000'000;

}  // namespace

bool timerQueriesTimeFrames(std::string_view renderer) {
    return !softwareRasteriser(renderer);
}

FramePacer::FramePacer(int framesInFlight)
    : framesInFlight_(std::max(framesInFlight, 1)),
      timerQueries_(epoxy_has_gl_extension("GL_EXT_disjoint_timer_query") &&
                    timerQueriesTimeFrames(currentRendererName())) {}

FramePacer::~FramePacer() {
    for (GLsync fence : fences_)
        glDeleteSync(fence);
    for (GLuint q : pendingQueries_)
        glDeleteQueriesEXT(1, &q);
    for (GLuint q : freeQueries_)
        glDeleteQueriesEXT(1, &q);
}

void FramePacer::beginGpuWork() {
    if (!timerQueries_ || timing_) return;
    GLuint query = 0;
    if (!freeQueries_.empty()) {
        query = freeQueries_.front();
        freeQueries_.pop_front();
    } else {
        glGenQueriesEXT(1, &query);
    }
    glBeginQueryEXT(GL_TIME_ELAPSED_EXT, query);
    pendingQueries_.push_back(query);
    timing_ = true;
}

void FramePacer::endGpuWork() {
    if (!timing_) return;
    glEndQueryEXT(GL_TIME_ELAPSED_EXT);
    timing_ = false;
    collectTimerResults();
}

void FramePacer::collectTimerResults() {
    GLint disjoint = 0;
    glGetIntegerv(GL_GPU_DISJOINT_EXT, &disjoint);
    // The newest query is the one just ended; older ones are read once their result is there.
    while (pendingQueries_.size() > 1) {
        const GLuint q = pendingQueries_.front();
        GLuint ready = 0;
        glGetQueryObjectuivEXT(q, GL_QUERY_RESULT_AVAILABLE_EXT, &ready);
        if (!ready && pendingQueries_.size() <= kMostPendingQueries) break;
        if (ready && !disjoint) {
            GLuint64 ns = 0;
            glGetQueryObjectui64vEXT(q, GL_QUERY_RESULT_EXT, &ns);
            if (ns < kLongestPlausibleFrameNs) lastGpuMs_ = double(ns) / 1e6;
        }
        pendingQueries_.pop_front();
        freeQueries_.push_back(q);
    }
}

void FramePacer::framePresented() {
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence) fences_.push_back(fence);
    while (int(fences_.size()) > framesInFlight_) {
        GLsync oldest = fences_.front();
        fences_.pop_front();
        // The flush bit makes sure the fence itself has been sent, or the wait could never end.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, kLongestFenceWaitNs);
        glDeleteSync(oldest);
    }
    // Frames that have finished meanwhile need no wait later.
    while (!fences_.empty() && glClientWaitSync(fences_.front(), 0, 0) != GL_TIMEOUT_EXPIRED) {
        glDeleteSync(fences_.front());
        fences_.pop_front();
    }
}

}  // namespace cr::render
