#pragma once
// An audio source ("SoundSource"): a clip, a volume and a loop flag; play() starts it and writes
// a `sound` trace event.
#include "platform/core/asset_ref.h"
#include "platform/core/component.h"

namespace cr {

class SoundSource : public Component {
  public:
    AssetRef<SoundAsset> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnBegin = false;

    void play();
    void stop();
    bool isPlaying() const;
};

}  // namespace cr
