#pragma once
// The longest text a RegExp source can match, read from the source itself (the matcher does not
// report it). Only the plain part of the syntax is understood: literals, escapes of one character,
// classes, the dot, anchors, groups, alternatives and quantifiers. Anything else (lookaround,
// back-references, inline options, callouts, verbs) and any repeat without an upper bound give -1,
// so a caller may rely on a bound it gets and must do without one otherwise.

#include <cstdint>

// The bound in bytes (no UTF-8 mode: one character is one byte), or -1 when unknown, unbounded or
// above `limit`.
int32_t JS_PatternMaxLength(const char* source, int32_t limit);
