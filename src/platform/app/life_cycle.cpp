/*
 * Answers away, back and low-memory changes by driving the UI, the audio device and the world's
 * caches. The `away_` flag makes Away and Back act only in alternation, so a repeated Away or a
 * Back without one does nothing, not even a trace event. Low memory neither reads nor changes the
 * flag.
 */
#include "platform/app/life_cycle.h"

#include <memory>

#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace cr {

void LifeCycle::handle(render::LifeCycleChange change) {
    using render::LifeCycleChange;
    AudioSystem* audio = world_.system<AudioSystem>();
    switch (change) {
        case LifeCycleChange::Away: {
            if (away_) return;
            away_ = true;
            UiSystem* ui = world_.system<UiSystem>();
            // False without a UI or when no button took the click; sound is paused in either case.
            const bool paused = ui && ui->clickEscapeButton();
            if (audio) audio->device().setPaused(true);
            world_.trace().write("life_cycle", {{"change", "away"}, {"paused", paused}});
            break;
        }
        case LifeCycleChange::Back:
            if (!away_) return;
            away_ = false;
            if (audio) audio->device().setPaused(false);
            world_.trace().write("life_cycle", {{"change", "back"}});
            break;
        case LifeCycleChange::LowMemory:
            world_.trace().write("life_cycle", {{"change", "low_memory"}});
            world_.releaseCaches();
            break;
    }
}

LifeCycle& installLifeCycle(World& world) {
    // A second install returns the first instance, so the away state is not split between two.
    if (LifeCycle* existing = world.system<LifeCycle>()) return *existing;
    return world.addSystem(std::make_unique<LifeCycle>(world));
}

}  // namespace cr
