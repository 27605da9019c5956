/*
 * Builds a complete WAV image in memory from 16-bit mono samples: a 44-byte header followed by the
 * data, every field little-endian.
 */
#include "speech/WaveFile.h"

namespace lexora {
namespace {

void Append32(std::string& out, uint32_t value)
{
    // Least significant byte first, as RIFF requires.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Append16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

}  // namespace

std::string WaveFile(const std::vector<int16_t>& samples, int sampleRate)
{
    // Two bytes per sample. The RIFF size is this plus the 36 header bytes that follow that size
    // field: 1,000 samples give 2,000 data bytes and a RIFF size of 2,036.
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string file;
    file.reserve(44 + dataBytes);
    file += "RIFF";
    Append32(file, 36 + dataBytes);
    file += "WAVEfmt ";
    Append32(file, 16);  // PCM format block
    Append16(file, 1);   // PCM
    Append16(file, 1);   // mono
    Append32(file, static_cast<uint32_t>(sampleRate));
    Append32(file, static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    Append16(file, 2);                                      // bytes per frame
    Append16(file, 16);                                     // bits per sample
    file += "data";
    Append32(file, dataBytes);
    for (const int16_t sample : samples) Append16(file, static_cast<uint16_t>(sample));  // little-endian
    return file;
}

}  // namespace lexora
