#pragma once
// A RIFF/WAVE file of 16-bit mono PCM, which every browser's <audio> plays.

#include <cstdint>
#include <string>
#include <vector>

namespace lexora {

std::string WaveFile(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace lexora
