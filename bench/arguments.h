// Parsing the benchmarks' comma-separated option values.
#ifndef TARVEX_BENCH_ARGUMENTS_H
#define TARVEX_BENCH_ARGUMENTS_H

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// The non-empty parts of text between commas.
inline std::vector<std::string> split(const char* text) {
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = text;; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*c == '\0') break;
        } else {
            part += *c;
        }
    }
    return parts;
}

// text as a decimal count of at most max into out; false, with out as it
// was, for anything else (a sign, a null text, trailing characters).
inline bool parse_count(const char* text, unsigned long long max, unsigned long long& out) {
    if (text == nullptr || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

}  // namespace bench

#endif
