// espeak-ng's IPA (as its en-gb and en-us voices give it) to textbook notation.

#include <gtest/gtest.h>

#include "speech/PhoneticNotation.h"

namespace lexora {
namespace {

struct Case {
    const char* word;
    const char* espeak;
    const char* textbook;
};

TEST(PhoneticNotationTest, BritishBecomesDjNotation)
{
    const Case cases[] = {
        {"water", "wˈɔːtə", "ˈwɔːtə"},
        {"cat", "kˈat", "kæt"},                                 // one syllable: no stress mark; a is æ
        {"went", "wˈɛnt", "went"},                              // ɛ is e
        {"go", "ɡˈəʊ", "gəʊ"},
        {"dictionary", "dˈɪkʃənəɹi", "ˈdɪkʃənəri"},             // ɹ is r
        {"about", "ɐbˈaʊt", "əˈbaʊt"},                          // espeak's ɐ is ə
        {"computer", "kəmpjˈuːtə", "kəmˈpjuːtə"},               // mark before the onset "pj", not "mpj"
        {"expensive", "ɛkspˈɛnsɪv", "ekˈspensɪv"},              // "sp" begins a syllable, "ksp" cannot
        {"increase", "ɪnkɹˈiːs", "ɪnˈkriːs"},
        {"university", "jˌuːnɪvˈɜːsɪti", "ˌjuːnɪˈvɜːsɪti"},
        {"pronunciation", "pɹənˌʌnsɪˈeɪʃən", "prəˌnʌnsɪˈeɪʃn"},
        {"apple", "ˈapəl", "ˈæpl"},                             // syllabic l and n, as textbooks write them
        {"nation", "nˈeɪʃən", "ˈneɪʃn"},
        {"woman", "wˈʊmən", "ˈwʊmən"},                          // no syllabic n after m
        {"idea", "aɪdˈiə", "aɪˈdɪə"},
        {"beautiful", "bjˈuːtifəl", "ˈbjuːtɪfl"},              // i inside a word is ɪ ...
        {"studies", "stˈʌdiz", "ˈstʌdiz"},                      // ... but not in the last syllable
        {"fire", "fˈaɪə", "ˈfaɪə"},                             // two syllables: the mark stays
        {"student", "stjˈuːdənt", "ˈstjuːdənt"},
        {"mother-in-law", "mˈʌðəɹɪnlˈɔː", "ˈmʌðərɪnˈlɔː"},
        {"ice cream", "ˈaɪs kɹˈiːm", "ˈaɪs ˈkriːm"},            // a phrase keeps each word's stress
        {"hello, world", "həlˈəʊ wˈɜːld", "həˈləʊ ˈwɜːld"},
        {"a", "ˈeɪ", "eɪ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextbookNotation(c.espeak, Accent::British), c.textbook) << c.word;
    }
}

TEST(PhoneticNotationTest, AmericanBecomesKkNotation)
{
    const Case cases[] = {
        {"water", "wˈɔːɾɚ", "ˈwɔtɚ"},                           // no length marks; the flap is t
        {"bird", "bˈɜːd", "bɝd"},                               // stressed r-coloured vowel
        {"hurry", "hˈɜːɹi", "ˈhɝɪ"},                            // the r is in the ɝ; final -y is ɪ
        {"mother-in-law", "mˈʌðɚɹɪnlˈɔː", "ˈmʌðɚɪnˈlɔ"},
        {"garage", "ɡɚɹˈɑːʒ", "gəˈrɑʒ"},                        // but an r that begins a stressed syllable
        {"car", "kˈɑːɹ", "kɑr"},
        {"force", "fˈoːɹs", "fors"},
        {"north", "nˈɔːɹθ", "nɔrθ"},
        {"lot", "lˈɑːt", "lɑt"},
        {"go", "ɡˈoʊ", "go"},                                   // KK's o and e
        {"day", "dˈeɪ", "de"},
        {"happy", "hˈæpi", "ˈhæpɪ"},
        {"dictionary", "dˈɪkʃənˌɛɹi", "ˈdɪkʃəˌnɛrɪ"},                  // secondary marks move too
        {"university", "jˌuːnɪvˈɜːsᵻɾi", "ˌjunɪˈvɝsɪtɪ"},
        {"computer", "kəmpjˈuːɾɚ", "kəmˈpjutɚ"},
        {"button", "bˈʌʔn̩", "ˈbʌtn̩"},                          // a syllabic n counts as a syllable
        {"little", "lˈɪɾəl", "ˈlɪtl̩"},
        {"ice cream", "ˈaɪs kɹˈiːm", "ˈaɪs ˈkrim"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextbookNotation(c.espeak, Accent::American), c.textbook) << c.word;
    }
}

TEST(PhoneticNotationTest, SeparatorsAndEmptyInputLeaveNoTrace)
{
    EXPECT_EQ(TextbookNotation("", Accent::British), "");
    EXPECT_EQ(TextbookNotation("  ", Accent::American), "");
    EXPECT_EQ(TextbookNotation("wˈɔː.tə_", Accent::British), "ˈwɔːtə");  // syllable breaks and pauses
    EXPECT_EQ(TextbookNotation("həlˈəʊ | wˈɜːld ", Accent::British), "həˈləʊ ˈwɜːld");
}

}  // namespace
}  // namespace lexora
