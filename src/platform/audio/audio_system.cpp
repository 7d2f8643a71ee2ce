/*
 * Turns sound names into cached clips and gives each source at most one current mixer voice, whose
 * id is kept in the source itself. start() resolves the clip and hands it to the mixer, and
 * frameStarted() then copies the volume of each registered source to its voice. Registering with
 * add() and playing with start() are independent: a source that was not added can play, but later
 * volume changes do not reach its voice through frameStarted(). The asset checker and decoder work
 * from the content folder and need no AudioSystem.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_loader.h"
#include "platform/audio/sound_source.h"
#include "platform/audio/sound_synth.h"
#include "platform/audio/wav_file.h"
#include "platform/core/asset_ref.h"
#include "platform/core/content_folder.h"
#include "platform/core/world.h"

namespace cr {

namespace {

AudioSettings settingsFor(bool openDevice) {
    AudioSettings s;
    s.output = openDevice;
    return s;
}

}  // namespace

AudioSystem::AudioSystem(World& world, bool openDevice)
    : world_(world), device_(settingsFor(openDevice)) {
    // An empty error means output was switched off on purpose, so only a real failure is logged.
    if (!device_.open() && !device_.error().empty()) {
        world_.log("audio: " + device_.error() + "; continuing without sound output");
    }
}

std::shared_ptr<const SoundClip> AudioSystem::clip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    // failed_ is not emptied by releaseCaches(), so a name that failed once keeps returning
    // nullptr here, even if its WAV file appears later.
    if (failed_.contains(name)) return nullptr;
    const std::string folder = (contentFolder() / "sounds").string();
    // The clip is requested at the mixer's own rate because Mixer::play() refuses any other.
    ClipResult made = loadNamedClip(name, folder, mixer().sampleRate());
    if (!made.ok()) {
        failed_.emplace(name);
        world_.log("error: sound \"" + std::string(name) + "\": " + made.error);
        return nullptr;
    }
    auto shared = std::make_shared<const SoundClip>(std::move(made.clip));
    clips_.emplace(std::string(name), shared);
    return shared;
}

bool AudioSystem::start(SoundSource& source) {
    // Stopping first means that a clip that cannot be made still leaves the source silent, with
    // voice_ at kNoVoice.
    stop(source);
    std::shared_ptr<const SoundClip> c = clip(source.clip.name);
    if (!c) return false;
    source.voice_ = mixer().play(std::move(c), source.volume, source.loop, source.group);
    return source.voice_ != kNoVoice;
}

void AudioSystem::stop(SoundSource& source) {
    if (source.voice_ != kNoVoice) mixer().stop(source.voice_);
    source.voice_ = kNoVoice;
}

bool AudioSystem::playing(const SoundSource& source) const {
    // voice_ keeps its id after a one-shot clip ends by itself, so the mixer has to be asked as
    // well.
    return source.voice_ != kNoVoice && device_.mixer().isPlaying(source.voice_);
}

void AudioSystem::add(SoundSource& source) {
    const Ref<SoundSource> ref(&source);
    if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) sources_.push_back(ref);
}

void AudioSystem::remove(SoundSource& source) {
    const Ref<SoundSource> ref(&source);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), ref), sources_.end());
}

void AudioSystem::frameStarted(World& world) {
    device_.update(world.clock().unscaledFrameTime());
    // Sources removed without a goodbye (the world tearing down) read as empty and are dropped.
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                  [](const Ref<SoundSource>& s) { return s.empty(); }),
                   sources_.end());
    // The erase above must come first: it leaves no empty refs, so get() can be dereferenced here.
    for (const Ref<SoundSource>& ref : sources_) {
        const SoundSource* s = ref.get();
        if (s->voice_ != kNoVoice) mixer().setVolume(s->voice_, s->volume);
    }
}

// A clip whose voice has ended may still count as held, until a later play() or stop() empties the
// mixer's retired list.
std::size_t AudioSystem::releaseCaches(World&) {
    // A clip only this map holds is not playing; voices hold their clip while they play.
    return std::erase_if(clips_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

AudioSystem& installAudio(World& world, bool openDevice) {
    // A second call returns the existing system and ignores openDevice.
    if (AudioSystem* existing = world.system<AudioSystem>()) return *existing;
    return world.addSystem(std::make_unique<AudioSystem>(world, openDevice));
}

void registerSoundAssets(const std::filesystem::path& contentDir) {
    const std::filesystem::path folder = contentDir / "sounds";
    AssetCatalog::global().setChecker(SoundAsset::kKind, [folder](std::string_view name) {
        // Tested before the name is joined to a path, so separators and dots never get that far.
        if (!isPlainStem(name)) return false;
        if (canSynthesize(name)) return true;
        std::error_code ec;
        return std::filesystem::is_regular_file(folder / (std::string(name) + ".wav"), ec);
    });
    AssetCatalog::global().setDecoder(
        SoundAsset::kKind,
        [contentDir](std::string_view name, std::string& file, std::string& error) {
            // A file wins over the synthesizer (the shipped copies of synthesized sounds too),
            // so it is the file that must decode.
            const auto path = contentDir / "sounds" / (std::string(name) + ".wav");
            std::error_code ec;
            // A synthesized name with no file passes with `file` left untouched.
            if (canSynthesize(name) && !std::filesystem::is_regular_file(path, ec)) return true;
            // The path is given relative to the content folder, so a sound named knock gives
            // sounds/knock.wav.
            file = path.lexically_relative(contentDir).generic_string();
            const ClipResult clip = loadWavFile(path.string(), Mixer::kDefaultSampleRate);
            error = dropPathPrefix(clip.error, path.string());
            return clip.ok();
        });
}

}  // namespace cr
