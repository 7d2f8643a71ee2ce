#pragma once
// Sound clips made from code. The content ships each as a WAV file written from these
// (tools/content/write_sounds.cpp), which the game plays instead; a clip without a file is made
// when first played.
// Every clip is mono and deterministic: the same name and sample rate give the same samples.
//
//   "wood_knock"     ~0.3 s  a pole knocked down: damped wooden modes over a short noise burst
//   "chime"          ~1.1 s  a hurdle cleared: a rising three-note bell arpeggio
//   "field_loop"      9.0 s  open field: soft gusting wind and a few bird chirps; loops seamlessly
//   "mountain_loop"  10.0 s  mountains: deep wind with a thin whistle, two distant bells and a
//                            bird call echoing off the slopes; loops seamlessly
//   "hoofbeat"       ~0.16 s one footfall on sand: a low thump under a crunch of grit
//   "hoof_landing"   ~0.45 s a horse landing from a jump: forelegs, hind legs, a heavy thud
//   "pole_clatter"   ~1.4 s  knocked poles falling: hollow wooden bounces, then a short roll
//   "applause"       ~3.5 s  a crowd clapping: joins in, claps on, thins out
//   "crowd_sigh"     ~1.8 s  a crowd's sigh at a knock-down: many voices' falling "oh"
//   "arena_murmur"    8.0 s  the crowd around an arena chattering; loops seamlessly
#include <span>
#include <string_view>

#include "platform/audio/sound_clip.h"

namespace cr {

std::span<const std::string_view> synthesizedClipNames();
bool canSynthesize(std::string_view name);
// An unknown name or a sample rate outside [8000, 192000] gives an error.
ClipResult synthesizeClip(std::string_view name, int sampleRate);

}  // namespace cr
