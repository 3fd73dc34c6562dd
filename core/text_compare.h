// The name orderings of lists and searches: natural order for part and model names, and the
// wildcard match of the find dialogs.
#pragma once

// Negative, zero or positive as a sorts before, with or after b. Only the first word of each
// text counts; it is read as leading digits, letters (and other non-digits), digits and the rest,
// compared as a number, without case, as a number and without case. A name without a leading
// number sorts after every numbered one, and an empty text after every non-empty one: R9 before
// R10, Q2B before Q10A.
int CompareNatural(const char* a, const char* b);

// 0 when the text matches the pattern, 1 when not. `?` matches any character, letters match in
// either case, and the match succeeds at the pattern's first `*` or at its end, so a pattern also
// matches every text that begins with it. When the text ends first, the rest of the pattern must
// be `*` and `?` only.
int WildcardCompare(const char* pattern, const char* text);
