// Reading the samples that tarvex-spectrum analyses: numbers from text (one a
// line, or one column of CSV) or frames from an audio file through libsndfile.
#ifndef TARVEX_SPECTRUM_SAMPLES_H
#define TARVEX_SPECTRUM_SAMPLES_H

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages.h"

namespace spectrum {

struct Samples {
    std::vector<double> values;      // exactly as many elements as capacity
    std::optional<double> rate;      // the file's own sampling rate, when it has one
    std::vector<std::string> notes;  // the decoder's warnings, already printable
};

// Which CSV column to read: empty for whole lines, a number from 1, or the
// name of a column in the header line.
struct Column {
    std::string selector;
};

// The longest line that text input may have, in bytes.
inline constexpr std::size_t kMaxLineBytes = 1 << 20;

// The whole of s as a finite number, as strtod reads it in the C locale
// (decimal or hexadecimal, with an optional sign; values that underflow are
// finite and taken). Nothing, and the reason in why ("not a number" or "not a
// finite number"), otherwise.
std::optional<double> parse_number(std::string_view s, std::string& why);

// Numbers from text, one a line; a UTF-8 byte-order mark at the start is
// skipped, and so are blank lines and lines starting with '#'. With a column,
// each line is split at commas and that field is read; a first line whose
// field is not a number is taken as the header. name is the input's name in
// messages. Every value must be a finite number and every line at most
// kMaxLineBytes long. Throws InputError, or OutOfMemory.
Samples read_text(std::FILE* in, const std::string& name, const Column& column);

// Opens path as audio when it is a regular file that libsndfile recognises,
// or any file whose name says audio (looks_like_audio). channel 0 mixes every
// channel down to their mean; channel c >= 1 reads that channel alone.
// Returns nothing when path is not audio; throws InputError when it should be
// and cannot be read, or OutOfMemory. What the decoder would print goes to
// notes, escaped, never to the terminal.
std::optional<Samples> read_audio(const std::string& path, unsigned channel);

// True for file names whose extension says audio (.wav, .flac, .mp3, ...).
bool looks_like_audio(const std::string& path);

}  // namespace spectrum

#endif
