// drav_sfxgen <gen dir> <content dir>
// Synthesises the game's sound samples (mono 16-bit WAV, 22050 Hz) into
// <gen dir>/Sounds/. Everything is computed from fixed seeds, so the files come out
// byte for byte the same on every run. The banks that use them are listed in
// content/Configs/audio.json and the samples in content/Configs/resources.json.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/Sound.h"

namespace fs = std::filesystem;

namespace {

// Every length in seconds becomes a sample count by multiplying by this rate, e.g. 0.16 s gives
// 3528 samples; the same value goes to encodeWav, so pitches and durations play back as computed.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source (xorshift32).
struct Noise {
    std::uint32_t state;
    // A zero seed is replaced by 1 because xorshift started from 0 stays 0 forever and would yield
    // a constant.
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    double next() {  // -1 .. 1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // State is never 0, so state / 2^31 lies just above 0 and just under 2; subtracting 1 maps
        // it onto about -1..1, e.g. state 2^31 gives 0.
        return double(state) / 2147483648.0 - 1.0;
    }
};

// One-pole filters, enough to shape noise into thuds, hisses and crackles.
struct LowPass {
    double a, y = 0;
    // The coefficient grows with the cutoff: at 1800 Hz, a = 1 - exp(-2π·1800/22050) ≈ 0.40, so
    // each output moves 40% of the way toward the input; near 1 the filter passes almost
    // everything.
    explicit LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
    // y persists between calls, so one filter object must see one stream's samples in order.
    double operator()(double x) { return y += a * (x - y); }
};
struct HighPass {
    LowPass low;
    explicit HighPass(double cutoff) : low(cutoff) {}
    // Subtracting the low-passed copy from the input leaves what lies above the cutoff.
    double operator()(double x) { return x - low(x); }
};

using Buffer = std::vector<double>;

// The sample count truncates, e.g. 0.03 s × 22050 = 661.5 gives 661.
Buffer silence(double seconds) { return Buffer(std::size_t(seconds * kRate), 0.0); }

// Adds `part` into `into` starting at `at` seconds, growing it when needed.
void mix(Buffer& into, const Buffer& part, double at, double gain = 1.0) {
    // The start truncates like silence(); a part that ends past the buffer grows it, and the
    // buffer never shrinks, so mixing into an empty Buffer works.
    const std::size_t start = std::size_t(at * kRate);
    if (into.size() < start + part.size()) into.resize(start + part.size(), 0.0);
    for (std::size_t i = 0; i < part.size(); ++i) into[start + i] += part[i] * gain;
}

// Rises linearly from 0 to 1 over attack seconds, then falls exponentially; with attack 0.001 and
// decay 0.035, t = 0.036 gives exp(-1) ≈ 0.37.
double envelope(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A tone whose frequency glides from f0 to f1; shape 0 sine, 1 square, 2 saw, 3 triangle.
Buffer tone(double seconds, double f0, double f1, int shape, double attack, double decay) {
    Buffer b = silence(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // Frequency moves linearly from f0 at the first sample to nearly f1 at the last.
        const double f = f0 + (f1 - f0) * (t / seconds);
        // Accumulating phase sample by sample integrates the gliding frequency; computing f·t
        // instead would sweep the pitch twice as far as f1 - f0.
        phase += f / kRate;
        // p is the position within the current cycle, 0 up to 1.
        const double p = phase - std::floor(phase);
        double v = 0;
        switch (shape) {
            case 0: v = std::sin(2 * kPi * p); break;
            // Square and saw are scaled to 0.6 and 0.7 of the sine's height; any shape value other
            // than 0, 1 or 2 falls to the triangle, which goes -1 at p 0, +1 at p 0.5, back toward
            // -1.
            case 1: v = p < 0.5 ? 0.6 : -0.6; break;
            case 2: v = (2 * p - 1) * 0.7; break;
            default: v = (p < 0.5 ? 4 * p - 1 : 3 - 4 * p); break;
        }
        b[i] = v * envelope(t, attack, decay);
    }
    return b;
}

// Noise through a low-pass (and optionally a high-pass), shaped by an envelope.
Buffer noise(double seconds, std::uint32_t seed, double lowCut, double highCut, double attack, double decay) {
    Buffer b = silence(seconds);
    Noise n(seed);
    LowPass lp(lowCut);
    // The high-pass is always built, but when highCut is not positive it is never called below.
    HighPass hp(highCut > 0 ? highCut : 1.0);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // Samples depend only on the seed, so the same arguments always give the same buffer.
        double v = lp(n.next());
        if (highCut > 0) v = hp(v);
        b[i] = v * envelope(t, attack, decay);
    }
    return b;
}

// Band noise whose centre sweeps (a whoosh).
Buffer sweep(double seconds, std::uint32_t seed, double fromCut, double toCut) {
    Buffer b = silence(seconds);
    Noise n(seed);
    double y = 0, z = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // The cut glides linearly, and the coefficient is recomputed each sample with the low-pass
        // formula.
        const double cut = fromCut + (toCut - fromCut) * (t / seconds);
        const double a = 1.0 - std::exp(-2.0 * kPi * cut / kRate);
        y += a * (n.next() - y);
        // Two cascaded low-passes share the coefficient; y - z, once-filtered minus twice-filtered
        // noise, keeps a band around the moving cut.
        z += a * (y - z);
        // A half sine window rises from 0 to full at the midpoint and back to 0 at the end.
        b[i] = (y - z) * std::sin(kPi * t / seconds);
    }
    return b;
}

// Scales to the peak and converts to 16-bit with a short fade at both ends.
std::vector<std::int16_t> finish(const Buffer& b, double peak = 0.8) {
    // Starting at 1e-9 keeps the division finite when the buffer is all zeros.
    double m = 1e-9;
    for (double v : b) m = std::max(m, std::abs(v));
    std::vector<std::int16_t> out(b.size());
    // The fade is 64 samples (about 2.9 ms), or a quarter of a buffer shorter than 256 samples.
    const std::size_t fade = std::min<std::size_t>(64, b.size() / 4);
    for (std::size_t i = 0; i < b.size(); ++i) {
        double v = b[i] / m * peak;
        if (i < fade) v *= double(i) / double(fade);
        // The fade-out reaches exactly 0 on the last sample, where size - i - 1 is 0.
        if (b.size() - i <= fade) v *= double(b.size() - i - 1) / double(fade);
        // The loudest sample lands at peak × 32767, e.g. 0.8 gives 26214; the clamp only matters
        // where the fades do not already bound it.
        out[i] = std::int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
    }
    return out;
}

Buffer clop() {  // a hollow wooden knock: the game's generic impact
    Buffer b = tone(0.16, 210, 120, 0, 0.001, 0.035);
    mix(b, noise(0.06, 11, 1800, 200, 0.0005, 0.012), 0, 0.7);
    mix(b, tone(0.1, 620, 480, 3, 0.001, 0.015), 0, 0.25);
    return b;
}

Buffer footstep(int variant) {
    // Variant shifts seeds and cutoffs: variant 2 uses seed 102, a 680 Hz low cut and a body tone
    // from 119 Hz.
    Buffer b = noise(0.14, 100 + variant, 500 + 90 * variant, 60, 0.003, 0.03);
    mix(b, tone(0.08, 95 + 12 * variant, 60, 0, 0.002, 0.02), 0, 0.6);
    mix(b, noise(0.05, 200 + variant, 3500, 1200, 0.001, 0.01), 0.02, 0.15);  // grit
    return b;
}

Buffer hit(int variant) {
    // Higher variants are duller and lower: variant 2 uses a 1400 Hz low cut and a tone starting
    // at 110 Hz.
    Buffer b = noise(0.22, 300 + variant, 2200 - 400 * variant, 80, 0.001, 0.05);
    mix(b, tone(0.18, 150 - 20 * variant, 55, 0, 0.001, 0.05), 0, 0.9);
    return b;
}

// Variant 1 sweeps its band from 550 Hz up to 2900 Hz over 0.3 s.
Buffer swing(int variant) { return sweep(0.3, 400 + variant, 400 + 150 * variant, 2600 + 300 * variant); }

Buffer hurt(int variant) {
    Buffer b = tone(0.3, 260 + 40 * variant, 170 + 30 * variant, 2, 0.01, 0.12);
    mix(b, noise(0.3, 500 + variant, 1200, 200, 0.01, 0.1), 0, 0.3);
    return b;
}

Buffer death(int variant) {
    Buffer b = tone(0.9, 220 - 30 * variant, 60, 2, 0.02, 0.35);
    // A square wave 3 Hz above the saw beats against it as both fall.
    mix(b, tone(0.9, 223 - 30 * variant, 62, 1, 0.02, 0.3), 0, 0.4);
    mix(b, noise(0.9, 600 + variant, 900, 100, 0.05, 0.3), 0, 0.3);
    return b;
}

Buffer spellFire() {
    Buffer b = sweep(0.8, 700, 300, 1500);
    // A separate noise source jitters crackle onsets by up to 0.01 s; the last crackle starts by
    // 0.73 s and ends by 0.75 s, inside the 0.8 s sweep.
    Noise n(701);
    for (int i = 0; i < 26; ++i)  // crackles
        mix(b, noise(0.02, 710 + i, 5000, 1500, 0.0005, 0.004), 0.02 + 0.028 * i + 0.01 * std::abs(n.next()), 0.6);
    return b;
}

Buffer spellFrost() {
    Buffer b;
    const double notes[] = {1568, 2093, 1760, 2349, 1976, 2637};
    // Notes start 0.06 s apart; the sixth starts at 0.30 s and ends at 0.80 s, so the buffer grows
    // to 0.8 s.
    for (int i = 0; i < 6; ++i) mix(b, tone(0.5, notes[i], notes[i], 0, 0.005, 0.12), 0.06 * i, 0.5);
    mix(b, sweep(0.7, 800, 4000, 7000), 0, 0.4);
    return b;
}

Buffer spellLightning() {
    Buffer b = noise(0.5, 900, 7000, 400, 0.001, 0.12);
    mix(b, tone(0.35, 1400, 90, 1, 0.001, 0.08), 0, 0.5);
    mix(b, noise(0.6, 901, 300, 30, 0.02, 0.2), 0.05, 0.8);  // rumble
    return b;
}

Buffer spellHeal() {
    Buffer b;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i) mix(b, tone(0.6, notes[i], notes[i], 3, 0.01, 0.2), 0.09 * i, 0.5);
    return b;
}

Buffer spellMagic() {
    Buffer b = silence(0.6);
    double phase = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // Pitch wobbles ±250 Hz nine times a second while rising 500 Hz per second; phase
        // accumulation keeps the wobble continuous.
        const double f = 700 + 250 * std::sin(2 * kPi * 9 * t) + 500 * t;
        phase += f / kRate;
        b[i] = std::sin(2 * kPi * phase) * envelope(t, 0.02, 0.2);
    }
    return b;
}

// An explosion: a deep boom under a sharp crack, rumbling away.
Buffer explosion() {
    Buffer b = noise(1.2, 1601, 500, 25, 0.004, 0.35);
    mix(b, tone(0.7, 110, 35, 0, 0.002, 0.22), 0, 0.7);
    mix(b, noise(0.3, 1602, 6000, 1200, 0.001, 0.06), 0, 0.5);
    return b;
}

// A cast: a quick rising shimmer of two detuned tones.
Buffer spellCast() {
    Buffer b = tone(0.45, 440, 1320, 0, 0.02, 0.15);
    mix(b, tone(0.45, 446, 1336, 0, 0.02, 0.15), 0, 0.6);
    mix(b, sweep(0.4, 1201, 1500, 6000), 0.05, 0.25);
    return b;
}

// A failed cast: a falling tone that fizzles out in hiss.
Buffer spellFizzle() {
    Buffer b = tone(0.5, 900, 180, 1, 0.01, 0.2);
    mix(b, noise(0.5, 1301, 3000, 800, 0.05, 0.25), 0.1, 0.5);
    return b;
}

// A blessing: a bright major chord that swells and fades.
Buffer spellBless() {
    Buffer b;
    const double notes[] = {392.0, 493.88, 587.33, 783.99};
    for (double f : notes) mix(b, tone(1.0, f, f, 3, 0.15, 0.4), 0, 0.35);
    return b;
}

Buffer click() {
    Buffer b = tone(0.03, 1900, 1500, 3, 0.0005, 0.006);
    mix(b, noise(0.01, 1000, 6000, 2000, 0.0002, 0.002), 0, 0.3);
    return b;
}

Buffer selectChime() {
    Buffer b = tone(0.09, 880, 880, 0, 0.002, 0.03);
    mix(b, tone(0.09, 1320, 1320, 0, 0.002, 0.03), 0.04, 0.8);
    return b;
}

Buffer denied() {
    Buffer b = tone(0.12, 220, 200, 1, 0.003, 0.05);
    // Default gain 1; the second tone starts at 0.11 s, overlapping the first's last 0.01 s.
    mix(b, tone(0.14, 185, 170, 1, 0.003, 0.06), 0.11);
    return b;
}

Buffer doorOpen() {
    Buffer b = silence(0.7);  // a creak: a buzzy tone whose pitch wobbles
    double phase = 0;
    Noise n(1100);
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / kRate;
        // The creak's pitch rises 90 Hz per second, wobbles ±25 Hz at 5 Hz and jitters by up to ±8
        // Hz from the seeded noise.
        const double f = 180 + 90 * t + 25 * std::sin(2 * kPi * 5 * t) + 8 * n.next();
        phase += f / kRate;
        const double p = phase - std::floor(phase);
        // A narrow pulse, high for 15% of each cycle, gives the buzzy timbre before the 2500 Hz
        // low-pass softens it.
        b[i] = (p < 0.15 ? 1.0 : -0.15) * envelope(t, 0.05, 0.3);
    }
    LowPass lp(2500);
    for (double& v : b) v = lp(v);
    // The 0.16 s knock at 0.55 s extends the 0.7 s creak to about 0.71 s.
    mix(b, clop(), 0.55, 0.5);
    return b;
}

Buffer doorClose() {
    Buffer b = noise(0.35, 1200, 700, 40, 0.001, 0.07);
    mix(b, tone(0.3, 90, 55, 0, 0.001, 0.08), 0, 1.0);
    mix(b, tone(0.12, 420, 380, 3, 0.001, 0.02), 0.01, 0.2);
    return b;
}

Buffer locked() {
    Buffer b;
    for (int i = 0; i < 3; ++i) {
        mix(b, tone(0.06, 2400 + 150 * i, 2200, 3, 0.0005, 0.01), 0.07 * i, 0.5);
        mix(b, noise(0.04, 1300 + i, 5000, 1500, 0.0005, 0.008), 0.07 * i, 0.4);
    }
    return b;
}

Buffer coins() {
    Buffer b;
    Noise n(1400);
    for (int i = 0; i < 7; ++i) {
        // Noise values are drawn in a fixed order, frequency then onset jitter per coin;
        // reordering these calls changes every coin.
        const double f = 3000 + 900 * std::abs(n.next());
        const double at = 0.045 * i + 0.02 * std::abs(n.next());
        mix(b, tone(0.25, f, f, 0, 0.0005, 0.05), at, 0.4);
        // A quieter partial at 1.48 times the frequency, decaying faster, gives the metallic ring.
        mix(b, tone(0.25, f * 1.48, f * 1.48, 0, 0.0005, 0.03), at, 0.2);
    }
    return b;
}

Buffer drink() {
    Buffer b;
    Noise n(1500);
    for (int i = 0; i < 6; ++i) {  // bubbles: short rising blips
        const double f = 300 + 200 * std::abs(n.next());
        mix(b, tone(0.07, f, f * 2.2, 0, 0.005, 0.02), 0.09 * i + 0.03 * std::abs(n.next()), 0.6);
    }
    return b;
}

Buffer levelUp() {
    Buffer b;
    const double notes[] = {392.0, 523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 5; ++i) {
        // Only the fifth note is long, 0.7 s with slower decay, so the arpeggio ends on a held top
        // note.
        const double len = i == 4 ? 0.7 : 0.15;
        mix(b, tone(len, notes[i], notes[i], 1, 0.005, i == 4 ? 0.3 : 0.08), 0.11 * i, 0.35);
        mix(b, tone(len, notes[i] * 2, notes[i] * 2, 0, 0.005, i == 4 ? 0.25 : 0.06), 0.11 * i, 0.2);
    }
    return b;
}

Buffer splash() {
    Buffer b = noise(0.6, 1600, 3000, 300, 0.005, 0.15);
    // drink() seeds its own noise with 1500, so the splash carries the same bubbles as Drink.wav,
    // quieter and 0.1 s late.
    mix(b, drink(), 0.1, 0.3);
    return b;
}

// A big old bronze bell struck once: the clapper's knock, then the bell's partials
// (hum, prime, minor third, fifth, nominal and two above), the high ones dying first.
Buffer bell() {
    Buffer b;
    const double strike = 196.0;
    const struct {
        double ratio, gain, decay;
    } partials[] = {{0.5, 0.5, 1.6}, {1.0, 0.8, 1.2}, {1.2, 0.5, 0.9}, {1.5, 0.3, 0.7},
                    {2.0, 0.6, 0.6}, {2.5, 0.2, 0.35}, {3.0, 0.15, 0.25}};
    // Each partial is a 2.6 s sine at ratio × 196 Hz, e.g. hum 98 Hz and nominal 392 Hz, with the
    // shorter decays on the higher ratios.
    for (const auto& p : partials) mix(b, tone(2.6, strike * p.ratio, strike * p.ratio, 0, 0.004, p.decay), 0.0, p.gain);
    mix(b, noise(0.08, 1201, 2500, 400, 0.001, 0.02), 0.0, 0.4);
    return b;
}

Buffer pickup() { return tone(0.12, 600, 1100, 3, 0.002, 0.04); }

// Pairs an output file name with the function that synthesises its buffer.
struct Effect {
    const char* file;
    std::function<Buffer()> make;
};

}  // namespace

// Only argv[1] is read; the content directory may be passed but is not used.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <gen dir> [content dir]\n", argv[0]);
        return 2;
    }
    const std::vector<Effect> effects = {
        {"Clop.wav", clop},
        {"Step1.wav", [] { return footstep(0); }},
        {"Step2.wav", [] { return footstep(1); }},
        {"Step3.wav", [] { return footstep(2); }},
        {"Step4.wav", [] { return footstep(3); }},
        {"Hit1.wav", [] { return hit(0); }},
        {"Hit2.wav", [] { return hit(1); }},
        {"Hit3.wav", [] { return hit(2); }},
        {"Swing1.wav", [] { return swing(0); }},
        {"Swing2.wav", [] { return swing(1); }},
        {"Hurt1.wav", [] { return hurt(0); }},
        {"Hurt2.wav", [] { return hurt(1); }},
        {"Death1.wav", [] { return death(0); }},
        {"Death2.wav", [] { return death(1); }},
        {"SpellFire.wav", spellFire},
        {"SpellFrost.wav", spellFrost},
        {"SpellLightning.wav", spellLightning},
        {"SpellHeal.wav", spellHeal},
        {"SpellMagic.wav", spellMagic},
        {"SpellCast.wav", spellCast},
        {"SpellFizzle.wav", spellFizzle},
        {"SpellBless.wav", spellBless},
        {"Click.wav", click},
        {"Select.wav", selectChime},
        {"Denied.wav", denied},
        {"DoorOpen.wav", doorOpen},
        {"DoorClose.wav", doorClose},
        {"Locked.wav", locked},
        {"Coins.wav", coins},
        {"Drink.wav", drink},
        {"LevelUp.wav", levelUp},
        {"Splash.wav", splash},
        {"Pickup.wav", pickup},
        {"Explosion.wav", explosion},
        {"Bell.wav", bell},
    };
    try {
        const fs::path dir = fs::path(argv[1]) / "Sounds";
        fs::create_directories(dir);
        for (const auto& e : effects) {
            // Each buffer is normalised to peak 0.8 and faded by finish(), then encoded as a WAV
            // at kRate.
            const std::string bytes = drav::encodeWav(finish(e.make()), kRate);
            // trunc replaces any file of the same name from an earlier run.
            std::ofstream out(dir / e.file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), std::streamsize(bytes.size()));
            // A failed write throws, stopping the loop; files already written stay in place.
            if (!out) throw std::runtime_error(std::string("cannot write ") + (dir / e.file).string());
        }
        std::printf("drav_sfxgen: %zu sounds in %s\n", effects.size(), dir.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_sfxgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
