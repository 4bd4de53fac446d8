// The "like" matcher of filter expressions.
#pragma once

#include "dataset/textview.h"

#include <QStringView>

// Whether the whole text matches the pattern: "%" stands for any run of characters (also none),
// "_" for exactly one character (a surrogate pair counts as one); every other character stands for
// itself, there is no escape character. With caseInsensitive both sides are case-folded.
// Worst case O(text length * pattern length), never exponential.
bool filterLikeMatch(QStringView text, QStringView pattern, bool caseInsensitive);
bool filterLikeMatch(TTextView text, TTextView pattern, bool caseInsensitive);
