#pragma once
// The ridden animal's hooves: a footfall sound at each beat of the gait its clip shows, and a
// heavier thud when it lands from a jump.
//
// The beats are read off the clip's own time, so they keep in step with the legs however the
// frame rate runs: the walk is four even beats, the canter ("Run") three beats and then the
// moment of suspension. Any other clip (standing, the jump) makes no footfalls. The canter is
// heard louder than the walk.
#include <span>
#include <string>

#include "platform/audio/sound_source.h"
#include "platform/core/component.h"

namespace game {

class Hoofbeats : public cr::Component {
  public:
    // Seconds off the ground that count as a jump on landing (a stride's own lift is shorter).
    static constexpr double kMinFlight = 0.25;

    cr::Ref<cr::SoundSource> Footfall;
    cr::Ref<cr::SoundSource> Landing;

    // The beats of a clip, as fractions of its length; empty for a clip without footfalls.
    static std::span<const float> beatsOf(const std::string& clip);
    // How many beats lie in the stretch of the cycle after `from` up to and including `to`
    // (fractions of the cycle; a `to` below `from` went round the loop's end).
    static int beatsBetween(std::span<const float> beats, float from, float to);

    int footfallsPlayed() const { return footfalls_; }

  protected:
    void onBegin() override;
    void onFrame() override;

  private:
    void stepFootfalls();
    void stepLanding();

    std::string clip_;     // the clip the phase below belongs to
    float phase_ = -1.0f;  // where in it the last frame ended; below 0 before its start
    float baseVolume_ = 1.0f;
    double airborne_ = 0.0;  // seconds off the ground so far
    int footfalls_ = 0;
};

}  // namespace game
