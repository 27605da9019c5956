#pragma once
// From espeak-ng's IPA output to the phonetic symbols Chinese learners know from
// their textbooks:
// - British: the DJ/Gimson notation of the English Pronouncing Dictionary and the
//   Oxford learner's dictionaries (iː ɪ e æ ɑː ɒ ɔː ʊ uː ʌ ɜː ə, eɪ aɪ ɔɪ əʊ aʊ ɪə eə ʊə),
//   used by mainland school textbooks;
// - American: Kenyon & Knott ("KK"), the American notation of Chinese dictionaries:
//   no length marks, e and o for the vowels of "day" and "go", r-coloured ɝ and ɚ.
// Both mark stress before the stressed syllable, not before its vowel as espeak does,
// write r and g, and leave a word of one syllable unmarked.

#include <string>
#include <string_view>

namespace lexora {

enum class Accent { British, American };

std::string TextbookNotation(std::string_view espeakIpa, Accent accent);

}  // namespace lexora
