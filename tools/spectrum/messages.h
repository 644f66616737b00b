// The failures tarvex-spectrum reports as bad input (exit status 2), and the
// quoting that makes text from outside safe to print in a message.
#ifndef TARVEX_SPECTRUM_MESSAGES_H
#define TARVEX_SPECTRUM_MESSAGES_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace spectrum {

// Bad input. what() is one line that names the file, and the line for text.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Memory that could not be had. what() is one line naming what it was for.
class OutOfMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// s with every byte that a terminal could act on or show wrongly written as
// \xNN: control characters, bytes that are not valid UTF-8, and the Unicode
// controls that reorder text. A backslash is doubled, so the escape reads
// back unambiguously; everything else, UTF-8 letters included, stays.
std::string printable(std::string_view s);

// printable(s) between single quotes (a quote inside is escaped too), cut
// after `most` characters with "..." to say so.
std::string quoted(std::string_view s, std::size_t most = 40);

// "N MiB" (or KiB, GiB, bytes): a size of memory as a person reads it.
std::string byte_size(double bytes);

}  // namespace spectrum

#endif
