#pragma once
// Loading clip sets from JSON.
//
// A clip set file holds any number of clips:
//
//   {
//     "version": 1,                         optional; 1 is the only version
//     "clips": [
//       {
//         "name": "Walk",                   unique within the file
//         "length": 1.0,                    seconds, > 0
//         "wrap": "loop",                   "loop" (default) or "hold" (play once, keep last pose)
//         "tracks": [
//           {
//             "target": "Body/LegFL",       path below the animated object; "" is the object
//             "position": [                 optional: local positions
//               { "t": 0.0, "value": [0.0, 1.4, 0.0] }
//             ],
//             "rotation": [                 optional: local rotations, each key one of
//               { "t": 0.0, "euler": [18.0, 0.0, 0.0] },      degrees about x, y, z, applied
//                                                              z, then x, then y
//               { "t": 0.5, "quat": [0.0, 0.0, 0.0, 1.0] }    x, y, z, w (normalised on load)
//             ]
//           }
//         ]
//       }
//     ]
//   }
//
// Key times lie in [0, length] and rise strictly within a list; a track needs at least one key
// and a clip at least one track; targets are unique within a clip and have no empty path parts.
// Unknown fields are errors, so a misspelt field cannot silently do nothing. Every error names
// the source and the JSON path of the bad value, e.g.
//   "horse.json: clips[2].tracks[0].rotation[3].euler: expected an array of 3 numbers".
// Limits (see ClipSetLimits) keep untrusted files from using unbounded memory or time.
// docs/animation-format.md describes the format for content authors.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"

namespace cr {

struct ClipSetLimits {
    std::size_t maxFileBytes = 1u << 20;  // 1 MiB
    std::size_t maxClips = 64;
    std::size_t maxTracksPerClip = 64;
    std::size_t maxKeysPerTrack = 1024;  // per key list (positions, rotations)
    std::size_t maxNameBytes = 256;      // clip names and target paths
    float maxLength = 600.0f;            // seconds
};

struct ClipSetResult {
    std::vector<AnimationClip> clips;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// `source` names the text in error messages (usually the file name).
ClipSetResult parseClipSet(std::string_view text, std::string_view source,
                           const ClipSetLimits& limits = {});
ClipSetResult loadClipSetFile(const std::string& path, const ClipSetLimits& limits = {});

}  // namespace cr
