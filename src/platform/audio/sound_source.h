#pragma once
// An audio source ("SoundSource"): a clip, a volume, a loop flag and the mixer's group it plays in
// (Effects, or Ambience for the background loops); play() starts it and writes a `sound` trace
// event.
//
// play() restarts the clip from its beginning when it is already playing. A source that is not
// enabled and active, or has no clip, plays nothing (and writes no event). Disabling the source or
// deactivating its object stops its sound. Volume changes apply to a playing sound from the next
// frame on.
#include <cstdint>

#include "platform/audio/mixer.h"
#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class SoundSource : public Component {
  public:
    AssetRef<SoundAsset> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnBegin = false;
    SoundGroup group = SoundGroup::Effects;

    void play();
    void stop();
    bool isPlaying() const;

  protected:
    void onEnabled() override;
    void onDisabled() override;
    void onBegin() override;

  private:
    friend class AudioSystem;
    std::uint64_t voice_ = 0;  // the mixer's voice id; 0 while none was started
};

// Plays the source a field names; a field left empty (or a destroyed source) plays nothing.
void playIfSet(const Ref<SoundSource>& source);

}  // namespace cr
