#include "messages.h"

#include <cstdint>
#include <cstdio>

namespace spectrum {
namespace {

// The length of the valid UTF-8 sequence at the start of s that encodes a
// character safe to show, or 0.
std::size_t safe_utf8(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(0);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (b >= 0xc2 && b <= 0xdf)
        len = 2, cp = b & 0x1fu;
    else if (b >= 0xe0 && b <= 0xef)
        len = 3, cp = b & 0x0fu;
    else if (b >= 0xf0 && b <= 0xf4)
        len = 4, cp = b & 0x07u;
    else
        return 0;
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        cp = cp << 6 | (byte(i) & 0x3fu);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xd800 && cp <= 0xdfff;
    const bool c1_control = cp < 0xa0;
    // Marks that change the direction of the text around them or hide in it.
    const bool reorders = (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x202a && cp <= 0x202e) ||
                          (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
    if (overlong || surrogate || c1_control || reorders || cp > 0x10ffff) return 0;
    return len;
}

void escape_byte(std::string& out, unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", b);
    out += buf;
}

// Appends printable characters of s to out, at most `most` of them; returns
// how many bytes of s that took.
std::size_t append_printable(std::string& out, std::string_view s, std::size_t most, char quote) {
    std::size_t i = 0;
    for (std::size_t shown = 0; i < s.size() && shown < most; ++shown) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b == '\\' || (quote != 0 && b == static_cast<unsigned char>(quote))) {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0x20 && b < 0x7f) {
            out += static_cast<char>(b);
            ++i;
        } else if (const std::size_t len = b >= 0x80 ? safe_utf8(s.substr(i)) : 0; len > 0) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            escape_byte(out, b);
            ++i;
        }
    }
    return i;
}

}  // namespace

std::string printable(std::string_view s) {
    std::string out;
    append_printable(out, s, s.size(), 0);
    return out;
}

std::string quoted(std::string_view s, std::size_t most) {
    std::string out = "'";
    const std::size_t used = append_printable(out, s, most, '\'');
    out += '\'';
    if (used < s.size()) out += "...";
    return out;
}

std::string byte_size(double bytes) {
    const char* const units[] = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    std::size_t u = 0;
    while (bytes >= 1024 && u + 1 < std::size(units)) bytes /= 1024, ++u;
    char buf[48];
    std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : "%.1f %s", bytes, units[u]);
    return buf;
}

}  // namespace spectrum
