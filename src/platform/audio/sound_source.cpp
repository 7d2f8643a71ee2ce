/*
 * Declares the SoundSource component's fields and checks, and forwards its calls to the world's
 * AudioSystem, looked up afresh each time. Enabling adds the source there; disabling stops and
 * removes it. Without that system nothing sounds and isPlaying() is false.
 */
#include "platform/audio/sound_source.h"

#include "platform/audio/audio_system.h"
#include "platform/core/component_type.h"
#include "platform/core/world.h"

namespace cr {

namespace {
const ComponentDeclaration<SoundSource> kDeclaration("SoundSource", [](auto& d) {
    d.field("clip", &SoundSource::clip);
    d.field("volume", &SoundSource::volume);
    d.field("loop", &SoundSource::loop);
    d.field("playOnBegin", &SoundSource::playOnBegin);
    d.choice("group", &SoundSource::group, {"Effects", "Ambience"});
    // Both ends pass; a NaN volume fails, since its comparisons are false.
    d.expect("volume is within 0 to 1",
             [](const SoundSource& s) { return s.volume >= 0.0f && s.volume <= 1.0f; });
    // An empty clip passes while playOnBegin is false.
    d.expect("playOnBegin has a clip to play",
             [](const SoundSource& s) { return !s.playOnBegin || !s.clip.empty(); });
});
}  // namespace

void SoundSource::play() {
    if (clip.empty() || !isLive()) return;
    World& w = world();
    // Comes before the system lookup, so an enabled trace records the sound even in a world with
    // no AudioSystem.
    if (w.trace().enabled())
        w.trace().write("sound", {{"object", entity().path()}, {"clip", clip.name}});
    if (AudioSystem* audio = w.system<AudioSystem>()) audio->start(*this);
}

void SoundSource::stop() {
    if (AudioSystem* audio = world().system<AudioSystem>()) audio->stop(*this);
}

bool SoundSource::isPlaying() const {
    const AudioSystem* audio = world().system<AudioSystem>();
    return audio && audio->playing(*this);
}

void SoundSource::onEnabled() {
    if (AudioSystem* audio = world().system<AudioSystem>()) audio->add(*this);
}

void SoundSource::onDisabled() {
    if (AudioSystem* audio = world().system<AudioSystem>()) {
        // Stopped while the system still has the source added.
        audio->stop(*this);
        audio->remove(*this);
    }
}

void SoundSource::onBegin() {
    if (playOnBegin) play();
}

void playIfSet(const Ref<SoundSource>& source) {
    if (SoundSource* s = source.get()) s->play();
}

}  // namespace cr
