// Writes every clip of the sound library (or the named ones) as 32-bit float
// WAV files into a folder, for measuring with sox and ffmpeg; or measures
// every effect afresh and writes the level table the game reads.
//   raravedu_sounds OUT_DIR [NAME...]
//   raravedu_sounds --levels assets/effect_levels.json
#include "platform/audio/AudioLibrary.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

template <typename T>
void Put(std::ofstream& out, T value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

bool WriteWav(const std::filesystem::path& path, const rv::AudioClip& clip) {
    std::ofstream out(path, std::ios::binary);
    // The songs are kept as 16-bit samples: written as what plays.
    const std::vector<float> samples = clip.ToFloats();
    const auto bytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    const auto channels = static_cast<std::uint16_t>(clip.Channels());
    const auto rate = static_cast<std::uint32_t>(clip.SampleRate());
    out.write("RIFF", 4);
    Put<std::uint32_t>(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put<std::uint32_t>(out, 16);
    Put<std::uint16_t>(out, 3);  // IEEE float
    Put(out, channels);
    Put(out, rate);
    Put<std::uint32_t>(out, rate * channels * 4);
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(channels * 4));
    Put<std::uint16_t>(out, 32);
    out.write("data", 4);
    Put(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(out);
}

int WriteLevels(const std::filesystem::path& path) {
    // Measured here, not read: the table being written may be stale.
    const rv::AudioLibrary library(nullptr);
    const std::string text = library.MeasureEffects().ToJson();
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot be written\n", temp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "%s: cannot be put in place: %s\n", path.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (std::string(argv[1]) == "--levels" && argc != 3)) {
        std::fprintf(stderr, "usage: %s OUT_DIR [NAME...]\n       %s --levels FILE\n", argv[0],
                     argv[0]);
        return 2;
    }
    if (std::string(argv[1]) == "--levels") {
        return WriteLevels(argv[2]);
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    rv::AudioLibrary library;
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) {
        names = library.Names();
    }
    int failures = 0;
    for (const std::string& name : names) {
        const auto start = std::chrono::steady_clock::now();
        rv::AudioClipRef clip = library.Get(name);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (!clip || !WriteWav(dir / (name + ".wav"), *clip)) {
            std::fprintf(stderr, "%s: not written\n", name.c_str());
            ++failures;
            continue;
        }
        std::printf("%-16s %6.2f s  made in %6.1f ms\n", name.c_str(), clip->Length(), ms);
    }
    return failures == 0 ? 0 : 1;
}
