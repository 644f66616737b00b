#include "samples.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>

namespace spectrum {
namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Parses the whole of s as a finite double in the C locale; nothing when s is
// not a number, and an explanation in why when it is one but unusable.
std::optional<double> parse_number(std::string_view s, std::string& why) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || end != s.data() + s.size() || ec == std::errc::invalid_argument) {
        why = "not a number";
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range || !std::isfinite(v)) {
        why = "not a finite number";
        return std::nullopt;
    }
    return v;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto comma = line.find(',');
        fields.push_back(trim(line.substr(0, comma)));
        if (comma == std::string_view::npos) return fields;
        line.remove_prefix(comma + 1);
    }
}

[[noreturn]] void fail_at(const std::string& name, long line, const std::string& what) {
    throw InputError(name + ":" + std::to_string(line) + ": " + what);
}

std::string quoted(std::string_view s) {
    constexpr std::size_t most = 40;
    std::string q(s.substr(0, most));
    if (s.size() > most) q += "...";
    return "'" + q + "'";
}

}  // namespace

Samples read_text(std::istream& in, const std::string& name, const Column& column) {
    // A column is a number from 1, or else a name to look up in the header.
    std::size_t index = 0;
    bool by_name = false;
    if (!column.selector.empty()) {
        const auto& s = column.selector;
        const bool digits = std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && std::from_chars(s.data(), s.data() + s.size(), index).ec == std::errc() &&
            index >= 1) {
            index -= 1;
        } else {
            by_name = true;
        }
    }

    Samples out;
    std::string raw, why;
    long number = 0;
    bool first = true;
    while (std::getline(in, raw)) {
        ++number;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const bool header_allowed = first;
        first = false;

        std::string_view field = line;
        if (!column.selector.empty()) {
            const auto fields = split_fields(line);
            if (by_name && header_allowed) {
                const auto it = std::find(fields.begin(), fields.end(), std::string_view(column.selector));
                if (it == fields.end()) fail_at(name, number, "no column named " + quoted(column.selector) + " in the header");
                index = static_cast<std::size_t>(it - fields.begin());
                continue;
            }
            if (index >= fields.size())
                fail_at(name, number, "no column " + std::to_string(index + 1) + " (the line has " +
                                          std::to_string(fields.size()) + ")");
            field = fields[index];
        }

        const auto v = parse_number(field, why);
        if (!v) {
            if (header_allowed && !column.selector.empty() && why == "not a number") continue;  // a header
            std::string hint;
            if (column.selector.empty() && field.find(',') != std::string_view::npos)
                hint = " (for CSV, choose a column with --column)";
            fail_at(name, number, why + ": " + quoted(field) + hint);
        }
        out.values.push_back(*v);
        if (out.values.size() > UINT32_MAX) fail_at(name, number, "too many samples");
    }
    if (in.bad()) throw InputError(name + ": read error");
    if (out.values.empty()) throw InputError(name + ": no samples");
    return out;
}

std::optional<Samples> read_audio(const std::string& path, unsigned channel) {
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                          sf_close);
    if (!file) {
        if (!looks_like_audio(path)) return std::nullopt;
        std::string why = sf_strerror(nullptr);
        while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
        throw InputError(path + ": cannot read audio: " + why);
    }
    const auto channels = static_cast<unsigned>(info.channels);
    if (channel > channels)
        throw InputError(path + ": no channel " + std::to_string(channel) + " (the file has " +
                         std::to_string(channels) + ")");
    if (info.frames <= 0) throw InputError(path + ": no samples");
    if (info.frames > static_cast<sf_count_t>(UINT32_MAX)) throw InputError(path + ": too many samples");

    // Frames are read a block at a time, so memory stays at one value a frame.
    Samples out;
    out.rate = info.samplerate;
    out.values.reserve(static_cast<std::size_t>(info.frames));
    std::vector<double> block(4096 * static_cast<std::size_t>(channels));
    const sf_count_t block_frames = static_cast<sf_count_t>(block.size() / channels);
    for (sf_count_t got; (got = sf_readf_double(file.get(), block.data(), block_frames)) > 0;) {
        for (sf_count_t i = 0; i < got; ++i) {
            const double* frame = &block[static_cast<std::size_t>(i) * channels];
            double v = 0.0;
            if (channel == 0) {
                for (unsigned c = 0; c < channels; ++c) v += frame[c];
                v /= channels;
            } else {
                v = frame[channel - 1];
            }
            // Floating-point audio may hold NaN or infinities; they would spoil every bin.
            if (!std::isfinite(v))
                throw InputError(path + ": frame " + std::to_string(out.values.size() + 1) +
                                 " is not a finite number");
            out.values.push_back(v);
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw InputError(path + ": cannot read audio: " + sf_strerror(file.get()));
    if (out.values.empty()) throw InputError(path + ": no samples");
    return out;
}

bool looks_like_audio(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static const char* const known[] = {"wav", "wave", "flac", "ogg", "oga", "opus", "aif",
                                        "aiff", "aifc", "au", "snd", "w64", "rf64", "caf"};
    return std::find(std::begin(known), std::end(known), ext) != std::end(known);
}

}  // namespace spectrum
