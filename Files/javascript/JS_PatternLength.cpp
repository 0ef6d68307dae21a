#include "Files/javascript/JS_PatternLength.h"

#include <cctype>
#include <cstring>

namespace {

constexpr int64_t kUnknown = -1;

// A recursive-descent reader of the source: each Read* returns the longest text of what it read,
// or kUnknown, and leaves `at` after it.
class LengthReader {
public:
    LengthReader(const char* source, int64_t limit) : at(source), limit(limit) {}

    int64_t Whole() {
        const int64_t n = Alternatives();
        return *at == 0 ? n : kUnknown;  // a stray ')' or anything unread
    }

private:
    // alternative ('|' alternative)*: the longest of them.
    int64_t Alternatives() {
        int64_t longest = Sequence();
        while (longest != kUnknown && *at == '|') {
            ++at;
            const int64_t next = Sequence();
            longest = next == kUnknown ? kUnknown : (next > longest ? next : longest);
        }
        return longest;
    }

    // Quantified atoms up to '|', ')' or the end: the sum of their bounds.
    int64_t Sequence() {
        int64_t total = 0;
        while (*at != 0 && *at != '|' && *at != ')') {
            int64_t atom = Atom();
            if (atom == kUnknown) return kUnknown;
            atom = Quantified(atom);
            if (atom == kUnknown) return kUnknown;
            total += atom;
            if (total > limit) return kUnknown;
        }
        return total;
    }

    int64_t Atom() {
        const char c = *at++;
        switch (c) {
            case '^':
            case '$': return 0;
            case '.': return 1;
            case '\\': return Escape();
            case '[': return Class();
            case '(': return Group();
            case '*':
            case '+':
            case '?': return kUnknown;  // a quantifier with nothing before it
            default: return 1;          // '{' that starts no quantifier, ']' and '}' are literals too
        }
    }

    // After '\': one byte for the escapes of one character, 0 for word boundaries.
    int64_t Escape() {
        const char c = *at;
        if (c == 0) return kUnknown;
        ++at;
        if (c == 'b' || c == 'B') return 0;
        if (std::strchr("dDwWsSnrtfvae0hHN", c)) return 1;
        if (c == 'x') return Hex(2);
        if (c == 'u') return Hex(4);
        if (c == 'c') {
            if (!std::isalpha(static_cast<unsigned char>(*at))) return kUnknown;
            ++at;
            return 1;
        }
        // Back-references, octal numbers and the matcher's own escapes (\K, \Q, \R, \X, \p…).
        if (std::isalnum(static_cast<unsigned char>(c))) return kUnknown;
        return 1;  // an escaped punctuation character stands for itself
    }

    int64_t Hex(int digits) {
        for (int i = 0; i < digits; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(at[i]))) return kUnknown;
        }
        at += digits;
        return 1;
    }

    // After '[': one byte, whatever the class holds ("[]" matches nothing, "[^]" anything).
    int64_t Class() {
        if (*at == '^') ++at;
        while (*at != ']') {
            if (*at == 0) return kUnknown;
            if (*at == '\\') {
                if (at[1] == 0) return kUnknown;
                at += 2;
            } else if (at[0] == '[' && (at[1] == ':' || at[1] == '.' || at[1] == '=')) {
                const char kind = at[1];
                const char* end = at + 2;
                while (*end && !(end[0] == kind && end[1] == ']')) ++end;
                if (*end == 0) return kUnknown;
                at = end + 2;
            } else {
                ++at;
            }
        }
        ++at;
        return 1;
    }

    // After '(': plain groups only, capturing or not.
    int64_t Group() {
        if (*at == '?') {
            if (at[1] != ':') return kUnknown;  // lookaround, options, named groups, comments…
            at += 2;
        } else if (*at == '*') {
            return kUnknown;  // a verb
        }
        const int64_t inner = Alternatives();
        if (inner == kUnknown || *at != ')') return kUnknown;
        ++at;
        return inner;
    }

    // The atom's bound times its quantifier's upper count (a lazy or possessive mark changes nothing).
    int64_t Quantified(int64_t atom) {
        int64_t most = 1;
        if (*at == '*' || *at == '+') {
            ++at;
            most = -1;
        } else if (*at == '?') {
            ++at;
        } else if (*at == '{') {
            const char* end = nullptr;
            if (!Braces(&most, &end)) return atom;  // a literal '{', read as an atom next
            at = end;
        } else {
            return atom;
        }
        if (*at == '?' || *at == '+') ++at;
        if (*at == '*' || *at == '+' || *at == '?' || *at == '{') return kUnknown;  // kept out of reach
        if (atom == 0) return 0;
        if (most < 0) return kUnknown;
        if (most > limit || atom * most > limit) return kUnknown;
        return atom * most;
    }

    // "{n}", "{n,}" or "{n,m}" at `at`: the upper count (-1 for none) and where it ends.
    bool Braces(int64_t* most, const char** end) const {
        const char* p = at + 1;
        int64_t low = 0, high = -1;
        if (!ReadCount(&p, &low)) return false;
        if (*p == '}') {
            high = low;
        } else if (*p == ',') {
            ++p;
            if (*p != '}' && !ReadCount(&p, &high)) return false;
        }
        if (*p != '}') return false;
        *most = high;
        *end = p + 1;
        return true;
    }

    bool ReadCount(const char** p, int64_t* value) const {
        if (!std::isdigit(static_cast<unsigned char>(**p))) return false;
        int64_t n = 0;
        while (std::isdigit(static_cast<unsigned char>(**p))) {
            if (n <= limit) n = n * 10 + (**p - '0');
            ++*p;
        }
        *value = n;
        return true;
    }

    const char* at;
    int64_t limit;
};

}  // namespace

int32_t JS_PatternMaxLength(const char* source, int32_t limit) {
    if (!source || limit < 0) return -1;
    const int64_t n = LengthReader(source, limit).Whole();
    return n < 0 || n > limit ? -1 : static_cast<int32_t>(n);
}
