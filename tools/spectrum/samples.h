// Reading the samples that tarvex-spectrum analyses: numbers from text (one a
// line, or one column of CSV) or frames from an audio file through libsndfile.
#ifndef TARVEX_SPECTRUM_SAMPLES_H
#define TARVEX_SPECTRUM_SAMPLES_H

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace spectrum {

// Bad input. what() is one line that names the file, and the line for text.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Samples {
    std::vector<double> values;
    std::optional<double> rate;  // the file's own sampling rate, when it has one
};

// Which CSV column to read: empty for whole lines, a number from 1, or the
// name of a column in the header line.
struct Column {
    std::string selector;
};

// Numbers from text, one a line; blank lines and lines starting with '#' are
// skipped. With a column, each line is split at commas and that field is read;
// a first line whose field is not a number is taken as the header. name is the
// file's name in messages. Every value must be a finite number.
Samples read_text(std::istream& in, const std::string& name, const Column& column);

// Opens path as audio when libsndfile recognises it. channel 0 mixes every
// channel down to their mean; channel c >= 1 reads that channel alone.
// Returns nothing when the file is not audio that libsndfile knows, unless
// its name says audio (looks_like_audio), which makes that an InputError.
std::optional<Samples> read_audio(const std::string& path, unsigned channel);

// True for file names whose extension says audio (.wav, .flac, ...).
bool looks_like_audio(const std::string& path);

}  // namespace spectrum

#endif
