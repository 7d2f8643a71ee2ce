// Writes every synthesized sound as "<name>.wav" (16-bit PCM at the mixer's rate) into the given
// folder, normally content/sounds. The game plays a shipped file instead of synthesizing the
// sound when a scene loads, which took most of the play scene's load; a test keeps the shipped
// files equal to what the synthesizer makes.
//   cr_write_sounds content/sounds
#include <cstdio>
#include <string>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_loader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: cr_write_sounds FOLDER\n", stderr);
        return 2;
    }
    const std::string error = cr::exportSynthesizedClips(argv[1], cr::Mixer::kDefaultSampleRate);
    if (!error.empty()) {
        std::fprintf(stderr, "cr_write_sounds: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
