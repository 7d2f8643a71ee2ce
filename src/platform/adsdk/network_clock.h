#pragma once
// Which clock the test ad network measures load latency and full-screen view time on.

namespace cr::adsdk {

enum class NetworkClock {
    Steady,  // real time
    Ticks,   // time moves only when the app ticks the network: fast, deterministic tests
};

}  // namespace cr::adsdk
