#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace cr {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr std::array<std::string_view, 10> kNames{
    "wood_knock",   "chime",        "field_loop", "mountain_loop", "hoofbeat",
    "hoof_landing", "pole_clatter", "applause",   "crowd_sigh",    "arena_murmur"};

// xorshift64*: small, fast and the same on every platform.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) : state_(seed != 0 ? seed : 0x9E3779B97F4A7C15ull) {}
    double uniform() {  // [0, 1)
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<double>((state_ * 2685821657736338717ull) >> 11) *
               (1.0 / 9007199254740992.0);
    }
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

  private:
    std::uint64_t state_;
};

class LowPass {  // one pole
  public:
    LowPass(double cutoffHz, int rate) : a_(1.0 - std::exp(-kTwoPi * cutoffHz / rate)) {}
    double operator()(double x) {
        y_ += a_ * (x - y_);
        return y_;
    }

  private:
    double a_;
    double y_ = 0.0;
};

// A signal being built in double precision. Loops wrap writes past the end to the start, so an
// event that runs over the loop point continues seamlessly after the jump.
struct Buffer {
    int rate;
    std::vector<double> s;
    bool wrap;

    std::size_t size() const { return s.size(); }
    void add(std::size_t index, double v) {
        if (wrap) {
            s[index % s.size()] += v;
        } else if (index < s.size()) {
            s[index] += v;
        }
    }
    // How many samples an event starting at `start` may write.
    std::size_t span(std::size_t start, double seconds) const {
        const auto n = static_cast<std::size_t>(seconds * rate);
        return wrap ? std::min(n, s.size()) : std::min(n, s.size() - std::min(start, s.size()));
    }
};

struct Partial {
    double ratio, amp, decay;  // frequency ratio, relative amplitude, relative decay time
};

// A struck bell or bar: decaying partials with a quick attack. `brightness` below 1 softens the
// upper partials (distance, felt mallet). Each partial runs as a decaying phasor (one complex
// multiply a sample) instead of an exp and a sin per sample: a long bell ring costs a few
// milliseconds to make instead of a quarter of a second.
void addStrike(Buffer& b, double startSec, double freq, double gain, double decay,
               std::span<const Partial> partials, double brightness = 1.0) {
    const auto start = static_cast<std::size_t>(startSec * b.rate);
    const std::size_t n = b.span(start, decay * 9.0);
    const double attack = 0.0015;
    struct Phasor {
        double re, im;          // amplitude times (cos, sin) of the phase
        double stepRe, stepIm;  // one sample's decay times its turn
    };
    std::vector<Phasor> phasors;
    double bright = 1.0;
    for (const Partial& p : partials) {
        const double f = freq * p.ratio;
        if (f < 0.45 * b.rate) {
            const double shrink = std::exp(-1.0 / (b.rate * decay * p.decay));
            const double turn = kTwoPi * f / b.rate;
            phasors.push_back(
                {p.amp * bright, 0.0, shrink * std::cos(turn), shrink * std::sin(turn)});
        }
        bright *= brightness;
    }
    const double attackShrink = std::exp(-1.0 / (b.rate * attack));
    double attackLeft = 1.0;  // exp(-t / attack)
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0.0;
        for (Phasor& p : phasors) {
            v += p.im;
            const double re = p.re * p.stepRe - p.im * p.stepIm;
            p.im = p.re * p.stepIm + p.im * p.stepRe;
            p.re = re;
        }
        b.add(start + i, gain * (1.0 - attackLeft) * v);
        attackLeft *= attackShrink;
    }
}

// A bird chirp: a sine sweeping from f0 to f1 under a smooth bell-shaped envelope.
void addChirp(Buffer& b, double startSec, double seconds, double f0, double f1, double gain) {
    const auto start = static_cast<std::size_t>(startSec * b.rate);
    const std::size_t n = b.span(start, seconds);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        const double half = std::sin(3.141592653589793 * u);
        const double env = half * half;
        phase += kTwoPi * (f0 + (f1 - f0) * u) / b.rate;
        b.add(start + i, gain * env * (std::sin(phase) + 0.15 * std::sin(2.0 * phase)));
    }
}

// A call of a few chirps; returns when it ends.
double addBirdCall(Buffer& b, Noise& rng, double startSec, double gain) {
    const int notes = 2 + static_cast<int>(rng.uniform() * 3.0);
    double t = startSec;
    const double base = rng.range(3200.0, 4600.0);
    for (int k = 0; k < notes; ++k) {
        const double len = rng.range(0.05, 0.10);
        const double f0 = base * rng.range(0.92, 1.08);
        const double f1 = f0 + rng.range(-1200.0, 900.0);
        addChirp(b, t, len, f0, f1, gain * rng.range(0.7, 1.0));
        t += len + rng.range(0.03, 0.08);
    }
    return t;
}

// Wind: low-passed noise for the body and a band of noise for the whistle, each following a gust
// curve that repeats every `loopFrames`. The noise is made one crossfade longer than the loop and
// its tail is blended into its head, so the last sample runs straight on into the first.
struct WindShape {
    double bodyCutoff, bandLow, bandHigh, bandGain;
    std::array<double, 3> gust;  // level, slow swell (1 or 2 per loop), faster swell (3 per loop)
    double swells;               // cycles of the slow swell per loop
};

void addWind(Buffer& b, Noise& rng, const WindShape& w, double gain) {
    const std::size_t loop = b.size();
    const std::size_t fade = static_cast<std::size_t>(0.5 * b.rate);
    LowPass body1(w.bodyCutoff, b.rate), body2(w.bodyCutoff, b.rate);
    LowPass bandLo(w.bandLow, b.rate), bandHi(w.bandHigh, b.rate);
    std::vector<double> x(loop + fade);
    // The two swells turn as phasors, restarted at each loop so the gusts repeat exactly.
    const double turn = kTwoPi / static_cast<double>(loop);
    const double slowRe = std::cos(w.swells * turn), slowIm = std::sin(w.swells * turn);
    const double fastRe = std::cos(3.0 * turn), fastIm = std::sin(3.0 * turn);
    double slow[2] = {1.0, 0.0}, fast[2] = {1.0, 0.0};
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (i % loop == 0) {
            slow[0] = 1.0, slow[1] = 0.0;
            fast[0] = std::cos(1.3), fast[1] = std::sin(1.3);
        }
        const double white = rng.bipolar();
        const double gust = std::max(0.1, w.gust[0] + w.gust[1] * slow[1] + w.gust[2] * fast[1]);
        const double slowNext = slow[0] * slowRe - slow[1] * slowIm;
        slow[1] = slow[0] * slowIm + slow[1] * slowRe;
        slow[0] = slowNext;
        const double fastNext = fast[0] * fastRe - fast[1] * fastIm;
        fast[1] = fast[0] * fastIm + fast[1] * fastRe;
        fast[0] = fastNext;
        const double bodyV = body2(body1(white)) * 6.0;  // two poles lose level: lift it back
        const double band = bandHi(white) - bandLo(white);
        x[i] = gust * bodyV + w.bandGain * gust * gust * band;
    }
    for (std::size_t i = 0; i < loop; ++i) {
        double v = x[i];
        if (i < fade) {  // equal-power blend: the noise halves are uncorrelated
            const double u = 1.5707963267948966 * static_cast<double>(i) / fade;
            v = x[i] * std::sin(u) + x[loop + i] * std::cos(u);
        }
        b.s[i] += gain * v;
    }
}

double peak(const std::vector<double>& s) {
    double p = 0.0;
    for (double v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

void scaleToPeak(std::vector<double>& s, double target) {
    const double p = peak(s);
    if (p > 0.0) {
        for (double& v : s)
            v *= target / p;
    }
}

void fadeOut(std::vector<double>& s, std::size_t frames) {
    frames = std::min(frames, s.size());
    for (std::size_t i = 0; i < frames; ++i) {
        s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(frames);
    }
}

Buffer woodKnock(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(0.3 * rate)), false};
    // Inharmonic modes of a wooden pole, low ones ringing longest.
    static constexpr std::array<Partial, 5> kModes{{{1.0, 1.0, 1.0},
                                                    {2.39, 0.6, 0.65},
                                                    {4.3, 0.35, 0.4},
                                                    {7.0, 0.2, 0.26},
                                                    {11.0, 0.12, 0.18}}};
    // Pitched and damped as a hard wooden click, not a ringing tone: the lowest mode is gone in
    // a tenth of a second.
    addStrike(b, 0.0, 360.0, 1.0, 0.022, kModes);
    Noise rng(0x6B6E6F636Bull);
    LowPass tone(4500.0, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b.s[i] += 0.6 * std::exp(-t / 0.005) * tone(rng.bipolar()) * 3.0;
    }
    scaleToPeak(b.s, 0.85);
    fadeOut(b.s, static_cast<std::size_t>(0.02 * rate));
    return b;
}

Buffer chime(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(1.1 * rate)), false};
    static constexpr std::array<Partial, 5> kBell{{{1.0, 1.0, 1.0},
                                                   {2.0, 0.45, 0.6},
                                                   {3.01, 0.25, 0.4},
                                                   {4.16, 0.12, 0.25},
                                                   {5.43, 0.06, 0.15}}};
    // E6, G#6, B6: a bright major arpeggio, rising.
    addStrike(b, 0.00, 1318.5, 0.9, 0.32, kBell);
    addStrike(b, 0.10, 1661.2, 0.8, 0.32, kBell);
    addStrike(b, 0.20, 1975.5, 1.0, 0.36, kBell);
    scaleToPeak(b.s, 0.8);
    fadeOut(b.s, static_cast<std::size_t>(0.15 * rate));
    return b;
}

Buffer fieldLoop(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(9.0 * rate)), true};
    Noise rng(0x6669656C64ull);
    addWind(b, rng, WindShape{350.0, 500.0, 1200.0, 0.5, {0.55, 0.25, 0.2}, 2.0}, 1.0);
    scaleToPeak(b.s, 0.35);
    for (double start : {0.8, 2.6, 4.1, 6.3, 8.7}) {  // the last call runs over the loop point
        addBirdCall(b, rng, start + rng.range(0.0, 0.3), 0.2);
    }
    scaleToPeak(b.s, 0.7);
    return b;
}

Buffer mountainLoop(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(10.0 * rate)), true};
    Noise rng(0x6D6F756E74ull);
    addWind(b, rng, WindShape{160.0, 600.0, 900.0, 0.35, {0.5, 0.3, 0.2}, 1.0}, 1.0);
    scaleToPeak(b.s, 0.4);
    static constexpr std::array<Partial, 5> kBell{
        {{1.0, 1.0, 1.0}, {2.1, 0.5, 0.6}, {2.9, 0.3, 0.45}, {4.0, 0.2, 0.3}, {5.2, 0.1, 0.2}}};
    addStrike(b, 1.5, 523.25, 0.12, 1.1, kBell, 0.5);  // C5, far down the valley
    addStrike(b, 6.8, 392.0, 0.10, 1.1, kBell, 0.5);   // G4
    // A bird's two falling notes and their echoes from the far slope, quieter and duller.
    struct Echo {
        double delay, gain;
    };
    for (const Echo& e : {Echo{0.0, 0.16}, Echo{0.45, 0.06}, Echo{0.9, 0.025}}) {
        addChirp(b, 3.7 + e.delay, 0.18, 2300.0, 1900.0, e.gain);
        addChirp(b, 3.95 + e.delay, 0.22, 2000.0, 1650.0, e.gain);
    }
    scaleToPeak(b.s, 0.7);
    return b;
}

// A hoof striking sand or turf: a low thump that drops in pitch under a short crunch of grit.
void addHoof(Buffer& b, Noise& rng, double startSec, double gain, double pitch) {
    const auto start = static_cast<std::size_t>(startSec * b.rate);
    const std::size_t n = b.span(start, 0.16);
    LowPass grit(900.0, b.rate);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / b.rate;
        phase += kTwoPi * pitch * (0.5 + 0.5 * std::exp(-t / 0.02)) / b.rate;
        const double thump = std::exp(-t / 0.03) * (1.0 - std::exp(-t / 0.002)) * std::sin(phase);
        const double crunch = std::exp(-t / 0.008) * grit(rng.bipolar()) * 2.5;
        b.add(start + i, gain * (thump + 0.5 * crunch));
    }
}

// A voice of a crowd saying "oh": a few harmonics of a falling pitch, weighted by the vowel's two
// formants, under a swell-and-fade envelope.
void addVoice(Buffer& b, double startSec, double seconds, double f0, double fall, double gain) {
    const auto start = static_cast<std::size_t>(startSec * b.rate);
    const std::size_t n = b.span(start, seconds);
    constexpr int kHarmonics = 8;
    std::array<double, kHarmonics> weight{};
    for (int k = 0; k < kHarmonics; ++k) {
        const double f = f0 * (k + 1);
        weight[static_cast<std::size_t>(k)] = std::exp(-std::pow((f - 450.0) / 180.0, 2.0)) +
                                              0.5 * std::exp(-std::pow((f - 800.0) / 200.0, 2.0)) +
                                              0.15 / (k + 1);
    }
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(n);
        const double env = std::sin(3.141592653589793 * std::pow(u, 0.6));
        phase += kTwoPi * f0 * (1.0 - fall * u) / b.rate;
        // sin((k + 1) phase) by the recurrence sin((k + 1) x) = 2 cos x sin(k x) - sin((k - 1) x).
        const double twoCos = 2.0 * std::cos(phase);
        double below = 0.0;
        double here = std::sin(phase);
        double v = 0.0;
        for (int k = 0; k < kHarmonics; ++k) {
            v += weight[static_cast<std::size_t>(k)] * here;
            const double next = twoCos * here - below;
            below = here;
            here = next;
        }
        b.add(start + i, gain * env * v);
    }
}

// Wooden modes of a hollow pole, struck: brighter and longer-ringing than a knock on its cups.
constexpr std::array<Partial, 5> kPoleModes{
    {{1.0, 1.0, 1.0}, {2.76, 0.55, 0.6}, {5.4, 0.3, 0.35}, {8.9, 0.15, 0.2}, {13.3, 0.08, 0.12}}};

Buffer hoofbeat(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(0.16 * rate)), false};
    Noise rng(0x686F6F66ull);
    addHoof(b, rng, 0.0, 1.0, 140.0);
    scaleToPeak(b.s, 0.8);
    fadeOut(b.s, static_cast<std::size_t>(0.02 * rate));
    return b;
}

Buffer hoofLanding(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(0.45 * rate)), false};
    Noise rng(0x6C616E64ull);
    // One foreleg, the other, then both hind legs, and the weight of the horse arriving.
    addHoof(b, rng, 0.0, 0.8, 120.0);
    addHoof(b, rng, 0.06, 0.9, 110.0);
    addHoof(b, rng, 0.17, 1.0, 100.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        b.s[i] +=
            1.2 * std::exp(-t / 0.09) * (1.0 - std::exp(-t / 0.01)) * std::sin(kTwoPi * 55.0 * t);
    }
    scaleToPeak(b.s, 0.85);
    fadeOut(b.s, static_cast<std::size_t>(0.05 * rate));
    return b;
}

Buffer poleClatter(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(1.4 * rate)), false};
    Noise rng(0x636C6174ull);
    // A pole falls about a metre (0.4 s), lands on one end, then the other, and bounces lower and
    // sooner each time before it rolls to a stop; a second pole lands a little later, lower.
    struct Hit {
        double at, gain, freq;
    };
    for (const Hit& h : {Hit{0.38, 1.0, 235.0}, Hit{0.45, 0.8, 228.0}, Hit{0.62, 0.55, 240.0},
                         Hit{0.74, 0.35, 232.0}, Hit{0.82, 0.22, 238.0}, Hit{0.52, 0.7, 205.0},
                         Hit{0.70, 0.4, 210.0}}) {
        addStrike(b, h.at + rng.range(0.0, 0.01), h.freq, h.gain, 0.05, kPoleModes, 0.8);
    }
    LowPass rumble1(260.0, rate), rumble2(260.0, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (t < 0.85) continue;
        const double u = (t - 0.85) / 0.55;
        const double roll = std::sin(3.141592653589793 * std::min(1.0, u)) * (1.0 - 0.6 * u);
        b.s[i] += 0.25 * roll * rumble2(rumble1(rng.bipolar())) * 8.0;
    }
    scaleToPeak(b.s, 0.8);
    fadeOut(b.s, static_cast<std::size_t>(0.1 * rate));
    return b;
}

Buffer applause(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(3.5 * rate)), false};
    Noise rng(0x636C6170ull);
    // Hundreds of hands: each clap a few milliseconds of bright noise. The crowd joins within half
    // a second, claps on, and thins out over the last second and a half.
    const auto density = [](double t) {
        return std::min(1.0, t / 0.5) * std::clamp((3.4 - t) / 1.5, 0.0, 1.0);
    };
    const std::size_t clapFrames = static_cast<std::size_t>(0.012 * rate);
    for (int k = 0; k < 1400; ++k) {
        const double t = rng.range(0.0, 3.4);
        if (rng.uniform() > density(t)) continue;
        const auto start = static_cast<std::size_t>(t * rate);
        const double gain = rng.range(0.3, 1.0);
        LowPass dull(rng.range(600.0, 1500.0), rate);
        for (std::size_t i = 0; i < b.span(start, 0.012) && i < clapFrames; ++i) {
            const double u = static_cast<double>(i) / rate;
            const double white = rng.bipolar();
            b.add(start + i, gain * std::exp(-u / 0.0025) * (white - dull(white)));
        }
    }
    scaleToPeak(b.s, 0.8);
    fadeOut(b.s, static_cast<std::size_t>(0.2 * rate));
    return b;
}

// One voice's random start, length, pitch, fall and gain. The draws are made one by one in a
// fixed order (gain first, start last: the order the sounds were first made in), never as the
// arguments of one call, whose order of evaluation differs between compilers and platforms.
struct VoiceDraw {
    double start, seconds, f0, fall, gain;
};
struct Span {
    double low, high;
};
VoiceDraw drawVoice(Noise& rng, Span start, Span seconds, Span f0, Span fall, Span gain) {
    VoiceDraw d{};
    d.gain = rng.range(gain.low, gain.high);
    d.fall = rng.range(fall.low, fall.high);
    d.f0 = rng.range(f0.low, f0.high);
    d.seconds = rng.range(seconds.low, seconds.high);
    d.start = rng.range(start.low, start.high);
    return d;
}

Buffer crowdSigh(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(1.8 * rate)), false};
    Noise rng(0x73696768ull);
    // A stand full of people letting out "oh" together, sinking in pitch, over a breath of noise.
    for (int v = 0; v < 8; ++v) {
        const VoiceDraw d =
            drawVoice(rng, {0.0, 0.15}, {1.3, 1.6}, {120.0, 240.0}, {0.15, 0.3}, {0.6, 1.0});
        addVoice(b, d.start, d.seconds, d.f0, d.fall, d.gain);
    }
    LowPass breath(700.0, rate);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(b.size());
        b.s[i] += 1.5 * std::sin(3.141592653589793 * std::sqrt(u)) * breath(rng.bipolar());
    }
    scaleToPeak(b.s, 0.75);
    fadeOut(b.s, static_cast<std::size_t>(0.3 * rate));
    return b;
}

Buffer arenaMurmur(int rate) {
    Buffer b{rate, std::vector<double>(static_cast<std::size_t>(8.0 * rate)), true};
    Noise rng(0x6D75726Dull);
    // Distant chatter: a bed of voice-band noise that swells a little, and many short syllables
    // of many voices scattered over it (wrapping at the loop point like the rest).
    addWind(b, rng, WindShape{420.0, 250.0, 1000.0, 0.8, {0.7, 0.12, 0.1}, 1.0}, 1.0);
    scaleToPeak(b.s, 0.3);
    for (int k = 0; k < 220; ++k) {
        const VoiceDraw d =
            drawVoice(rng, {0.0, 8.0}, {0.08, 0.25}, {100.0, 260.0}, {-0.1, 0.2}, {0.02, 0.05});
        addVoice(b, d.start, d.seconds, d.f0, d.fall, d.gain);
    }
    scaleToPeak(b.s, 0.6);
    return b;
}

}  // namespace

std::span<const std::string_view> synthesizedClipNames() {
    return kNames;
}

bool canSynthesize(std::string_view name) {
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

ClipResult synthesizeClip(std::string_view name, int sampleRate) {
    ClipResult r;
    if (sampleRate < 8000 || sampleRate > 192000) {
        r.error =
            std::string(name) + ": cannot synthesize at " + std::to_string(sampleRate) + " Hz";
        return r;
    }
    Buffer b{sampleRate, {}, false};
    if (name == "wood_knock") {
        b = woodKnock(sampleRate);
    } else if (name == "chime") {
        b = chime(sampleRate);
    } else if (name == "field_loop") {
        b = fieldLoop(sampleRate);
    } else if (name == "mountain_loop") {
        b = mountainLoop(sampleRate);
    } else if (name == "hoofbeat") {
        b = hoofbeat(sampleRate);
    } else if (name == "hoof_landing") {
        b = hoofLanding(sampleRate);
    } else if (name == "pole_clatter") {
        b = poleClatter(sampleRate);
    } else if (name == "applause") {
        b = applause(sampleRate);
    } else if (name == "crowd_sigh") {
        b = crowdSigh(sampleRate);
    } else if (name == "arena_murmur") {
        b = arenaMurmur(sampleRate);
    } else {
        r.error = std::string(name) + ": no such synthesized sound";
        return r;
    }
    r.clip.name = std::string(name);
    r.clip.sampleRate = sampleRate;
    r.clip.channels = 1;
    r.clip.samples.reserve(b.size());
    for (double v : b.s)
        r.clip.samples.push_back(static_cast<float>(std::clamp(v, -1.0, 1.0)));
    return r;
}

}  // namespace cr
