// Writes the program's eight short sound files: sine tones with a soft
// attack and decay, 16-bit mono PCM at 22050 Hz. The same bytes on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A rest still takes up its seconds: render writes zero samples for it, so the gap between two
// beeps is part of the file.
struct Note {
    double hz;      // 0 is a rest
    double seconds;
};

struct Sound {
    const char* name;
    double volume;
    std::vector<Note> notes;
};

constexpr int rate = 22050;

// WAV fields are little-endian, so the low byte goes first whatever the host's own order. Negative
// samples come out in two's complement: -2 gives fe, then ff.
void put16(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// Notes are laid end to end. Time and envelope start again at zero for each one, so every note
// begins on a zero sample.
std::vector<int16_t> render(const Sound& sound)
{
    std::vector<int16_t> samples;
    for (const Note& note : sound.notes) {
        const int count = int(note.seconds * rate);
        // The fade-in lasts 110 samples (22050 / 200, about 5 ms) unless a quarter of the note is
        // shorter. A 0.03 s note has 661 samples, a quarter is 165, so 110 is used. With an attack
        // of 0 the division by it below is never reached.
        const int attack = std::min(count / 4, rate / 200);
        for (int i = 0; i < count; ++i) {
            // After the fade-in the level falls exponentially. In that 661-sample note it is down
            // to about 0.036 at the last sample, which keeps the cut at the end quiet.
            double envelope = 1.0;
            if (i < attack) envelope = double(i) / attack;
            else envelope = std::exp(-4.0 * double(i - attack) / count);
            const double t = double(i) / rate;
            // A little of the octave makes the tone less bare.
            const double wave = note.hz > 0
                ? 0.8 * std::sin(2 * M_PI * note.hz * t) + 0.2 * std::sin(4 * M_PI * note.hz * t)
                : 0.0;
            // The two sines are weighted 0.8 and 0.2, so the wave stays within -1..1 and the
            // result fits 16 bits as long as volume is at most 1.
            samples.push_back(int16_t(std::lround(32767.0 * sound.volume * envelope * wave)));
        }
    }
    return samples;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // 36 counts the header bytes after this field: 4 for WAVE, 8 + 16 for the format chunk and 8
    // for the data chunk's head.
    put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(out, 16);
    put16(out, 1);          // PCM
    put16(out, 1);          // mono
    put32(out, rate);
    put32(out, rate * 2);   // bytes per second
    put16(out, 2);          // block align
    put16(out, 16);         // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(out, dataBytes);
    for (int16_t s : samples) put16(out, s);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose comes first so that the file is closed even after a short write. It also flushes, so
    // a full disk may show only here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds FOLDER\n");
        return 2;
    }
    const std::vector<Sound> sounds = {
        {"move", 0.5, {{660, 0.08}}},
        {"cap", 0.6, {{440, 0.06}, {330, 0.10}}},
        {"check", 0.6, {{880, 0.07}, {0, 0.03}, {880, 0.07}}},
        {"error", 0.5, {{220, 0.18}}},
        {"tick", 0.4, {{1320, 0.03}}},
        {"win", 0.5, {{523, 0.10}, {659, 0.10}, {784, 0.18}}},
        {"alert1", 0.5, {{988, 0.12}, {0, 0.05}, {988, 0.12}}},
        {"alert2", 0.5, {{740, 0.10}, {554, 0.10}, {740, 0.10}}},
    };
    // The folder must already exist. The first failure ends the run and leaves the files written
    // before it.
    for (const Sound& sound : sounds) {
        const std::string path = std::string(argv[1]) + "/" + sound.name + ".wav";
        if (!writeWav(path, render(sound))) {
            std::fprintf(stderr, "make-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
