// Parsing the benchmarks' comma-separated option values.
#ifndef TARVEX_BENCH_ARGUMENTS_H
#define TARVEX_BENCH_ARGUMENTS_H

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

}  // namespace bench

#endif
