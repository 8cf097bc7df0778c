// Joining a letter and the accent typed after it into the one character that
// writes both, as a keyboard or a file name in decomposed form leaves them
// ("O" and U+0308 for "Ö"; Korean jamo for a syllable), so that words read
// alike however they were typed.
#pragma once

namespace velmaron {

// The character that base followed by mark stands for, or 0 when they are no
// such pair: accented Latin, Greek and Cyrillic letters, and Hangul syllables.
char32_t ComposedPair(char32_t base, char32_t mark);

}  // namespace velmaron
