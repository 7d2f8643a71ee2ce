#pragma once
// Where the game finds the advertising SDK. The app installs an AdHost system that owns the test
// ad network, hands its events to the game at the start of each frame, suspends the game's frames
// while a full-screen ad is open, and draws the ads.
#include "platform/adsdk/ad_sdk.h"

namespace cr {

class World;

// The SDK of this run; nullptr when the app installed none.
adsdk::AdSdk* adSdk(World& world);

}  // namespace cr
