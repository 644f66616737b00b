#include "samples.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>

namespace spectrum {
namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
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
    throw InputError(printable(name) + ":" + std::to_string(line) + ": " + what);
}

// Lines of a stream, read a block at a time and never more than
// kMaxLineBytes of one line held.
class LineReader {
public:
    explicit LineReader(std::FILE* in) : in_(in) {}

    enum class Got { line, end, too_long };

    // The next line, without its '\n', into line.
    Got next(std::string& line) {
        line.clear();
        bool any = false;
        for (;;) {
            if (pos_ == end_) {
                end_ = std::fread(buf_.get(), 1, kBlock, in_);
                pos_ = 0;
                if (end_ == 0) return any ? Got::line : Got::end;
            }
            any = true;
            const char* start = buf_.get() + pos_;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
            const std::size_t take = nl ? static_cast<std::size_t>(nl - start) : end_ - pos_;
            if (line.size() + take > kMaxLineBytes) return Got::too_long;
            line.append(start, take);
            pos_ += take;
            if (nl) {
                ++pos_;
                return Got::line;
            }
        }
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    std::FILE* in_;
    std::unique_ptr<char[]> buf_{new char[kBlock]};
    std::size_t pos_ = 0, end_ = 0;
};

// What the process writes to its standard error while this lives goes to a
// temporary file instead; captured() returns it. libsndfile's decoders print
// their warnings there themselves, with whatever bytes the file held.
class CapturedStderr {
public:
    CapturedStderr() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
            close(saved_);
            saved_ = -1;
        }
    }
    ~CapturedStderr() {
        restore();
        if (file_) std::fclose(file_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    // What was written, as printable lines; at most `most` of them, the last
    // saying how many more there were.
    std::vector<std::string> captured(std::size_t most = 3) {
        restore();
        std::vector<std::string> lines;
        if (!file_) return lines;
        std::rewind(file_);
        LineReader reader(file_);
        std::string line;
        std::size_t more = 0;
        for (LineReader::Got got; (got = reader.next(line)) != LineReader::Got::end;) {
            if (got == LineReader::Got::too_long) break;
            const std::string_view text = trim(line);
            if (text.empty()) continue;
            if (lines.size() < most)
                lines.push_back(quoted(text, 100));
            else
                ++more;
        }
        if (more > 0) lines.push_back(std::to_string(more) + " more lines");
        return lines;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// values grown by one, or OutOfMemory naming what was being read.
void append(std::vector<double>& values, double v, const std::string& name) {
    try {
        values.push_back(v);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("cannot get memory for more than " + std::to_string(values.size()) +
                          " samples from " + printable(name) + " (" +
                          byte_size(16.0 * static_cast<double>(values.size())) + ")");
    }
}

// The samples without spare capacity, so that they take 8 bytes each.
void fit(std::vector<double>& values) {
    try {
        values.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        // Kept as it is: spare room costs memory, not correctness.
    }
}

}  // namespace

std::optional<double> parse_number(std::string_view s, std::string& why) {
    why = "not a number";
    // strtod would skip leading space and needs a terminated string; the
    // tool never sets a locale, so it reads the C locale's numbers.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    // from_chars reads plain decimals, correctly rounded as strtod is, and
    // much faster; strtod takes the rest (a sign of +, hexadecimal, underflow).
    double quick = 0;
    const auto [stop, ec] = std::from_chars(s.data(), s.data() + s.size(), quick);
    if (ec == std::errc() && stop == s.data() + s.size()) {
        if (std::isfinite(quick)) return quick;
        why = "not a finite number";
        return std::nullopt;
    }
    // A copy on the stack for numbers of ordinary length.
    char buf[64];
    std::string long_text;
    const char* text = buf;
    if (s.size() < sizeof buf) {
        std::memcpy(buf, s.data(), s.size());
        buf[s.size()] = '\0';
    } else {
        long_text.assign(s);
        text = long_text.c_str();
    }
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end != text + s.size()) return std::nullopt;
    if (!std::isfinite(v)) {
        why = "not a finite number";
        return std::nullopt;
    }
    return v;  // an underflow (ERANGE with a tiny or zero result) is still the value written
}

Samples read_text(std::FILE* in, const std::string& name, const Column& column) {
    // A column is a number from 1, or else a name to look up in the header.
    std::size_t index = 0;
    bool by_name = false;
    if (!column.selector.empty()) {
        const auto& s = column.selector;
        const bool digits =
            std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && std::from_chars(s.data(), s.data() + s.size(), index).ec == std::errc() &&
            index >= 1) {
            index -= 1;
        } else {
            by_name = true;
        }
    }

    Samples out;
    LineReader reader(in);
    std::string raw, why;
    long number = 0;
    bool first = true;
    for (LineReader::Got got; (got = reader.next(raw)) != LineReader::Got::end;) {
        ++number;
        if (got == LineReader::Got::too_long)
            fail_at(name, number, "line longer than " + byte_size(kMaxLineBytes));
        std::string_view line = raw;
        if (number == 1 && line.substr(0, 3) == "\xef\xbb\xbf") line.remove_prefix(3);
        line = trim(line);
        if (line.empty() || line.front() == '#') continue;
        const bool header_allowed = first;
        first = false;

        std::string_view field = line;
        if (!column.selector.empty()) {
            const auto fields = split_fields(line);
            if (by_name && header_allowed) {
                const auto it =
                    std::find(fields.begin(), fields.end(), std::string_view(column.selector));
                if (it == fields.end())
                    fail_at(name, number,
                            "no column named " + quoted(column.selector) + " in the header");
                index = static_cast<std::size_t>(it - fields.begin());
                continue;
            }
            if (index >= fields.size())
                fail_at(name, number,
                        "no column " + std::to_string(index + 1) + " (the line has " +
                            std::to_string(fields.size()) + ")");
            field = fields[index];
        }

        const auto v = parse_number(field, why);
        if (!v) {
            if (header_allowed && !column.selector.empty() && why == "not a number")
                continue;  // a header
            std::string hint;
            if (column.selector.empty() && field.find(',') != std::string_view::npos)
                hint = " (for CSV, choose a column with --column)";
            fail_at(name, number, why + ": " + quoted(field) + hint);
        }
        if (out.values.size() == UINT32_MAX) fail_at(name, number, "too many samples");
        append(out.values, *v, name);
    }
    if (std::ferror(in))
        throw InputError(printable(name) + ": read error: " + std::strerror(errno));
    if (out.values.empty()) throw InputError(printable(name) + ": no samples");
    fit(out.values);
    return out;
}

std::optional<Samples> read_audio(const std::string& path, unsigned channel) {
    const bool named_audio = looks_like_audio(path);
    // Only a regular file can be looked at and then read again as text; a
    // FIFO or a device would lose what libsndfile took from it.
    struct stat st {};
    if (!named_audio && (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) return std::nullopt;

    const std::string name = printable(path);
    CapturedStderr decoder;
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info),
                                                           sf_close);
    if (!file) {
        if (!named_audio) return std::nullopt;
        std::string why = sf_strerror(nullptr);
        while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
        throw InputError(name + ": cannot read audio: " + printable(why));
    }
    const auto channels = static_cast<unsigned>(info.channels);
    if (channel > channels)
        throw InputError(name + ": no channel " + std::to_string(channel) + " (the file has " +
                         std::to_string(channels) + ")");
    if (info.frames <= 0) throw InputError(name + ": no samples");
    if (info.frames > static_cast<sf_count_t>(UINT32_MAX))
        throw InputError(name + ": too many samples");

    // Frames are read a block at a time into one array of one value a frame.
    Samples out;
    out.rate = info.samplerate;
    try {
        out.values.reserve(static_cast<std::size_t>(info.frames));
    } catch (const std::bad_alloc&) {
        throw OutOfMemory("cannot get " + byte_size(8.0 * static_cast<double>(info.frames)) +
                          " for the " + std::to_string(info.frames) + " frames of " + name);
    }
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
                throw InputError(name + ": frame " + std::to_string(out.values.size() + 1) +
                                 " is not a finite number");
            if (out.values.size() == UINT32_MAX) throw InputError(name + ": too many samples");
            append(out.values, v, path);
        }
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw InputError(name + ": cannot read audio: " + printable(sf_strerror(file.get())));
    if (out.values.empty()) throw InputError(name + ": no samples");
    fit(out.values);
    out.notes = decoder.captured();
    return out;
}

bool looks_like_audio(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The extensions of the formats libsndfile reads, and their common aliases.
    static const char* const known[] = {
        "wav", "wave", "w64",  "rf64", "flac", "ogg", "oga", "opus", "mp3", "mp2",  "m1a",
        "aif", "aiff", "aifc", "caf",  "au",   "snd", "avr", "htk",  "iff", "svx",  "mat",
        "mpc", "paf",  "pvf",  "sd2",  "sds",  "sf",  "voc", "wve",  "xi",  "nist", "sph"};
    return std::find(std::begin(known), std::end(known), ext) != std::end(known);
}

}  // namespace spectrum
