// Output files written as Unix tools write them, prepared first and
// committed together, so that a run that fails changes none of its outputs.
#ifndef TARVEX_SPECTRUM_OUTPUT_FILE_H
#define TARVEX_SPECTRUM_OUTPUT_FILE_H

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

namespace spectrum {

// An output that cannot be written (exit status 1). what() names the path.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One output of a run, by what path names:
// - "-", or the file that is already standard output (/dev/stdout, say):
//   written to standard output at commit();
// - a symbolic link: followed, and its final target treated as below (a
//   dangling link's target is created);
// - a device, a FIFO or a socket: opened now (a FIFO waits for a reader) and
//   written in place at commit();
// - a regular file, or nothing yet: written now to a temporary file beside it
//   that commit() renames over it, so it changes at once or not at all; a
//   file that is replaced keeps its permissions.
// write is called once, with the stream to write to; the stream's errors are
// checked after it. An OutputFile destroyed without commit() removes what it
// made. Throws OutputError.
class OutputFile {
public:
    using Writer = std::function<void(std::FILE*)>;

    OutputFile(const std::string& path, Writer write);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void commit();

    // True when this output goes to standard output.
    bool to_stdout() const { return kind_ == Kind::standard_output; }
    // True when commit() writes the contents (standard output, a device, a
    // FIFO), false when it only renames a file written already.
    bool in_place() const { return kind_ != Kind::replaced; }
    // True when both name the same file.
    bool same_as(const OutputFile& other) const;

private:
    enum class Kind { standard_output, in_place, replaced };
    [[noreturn]] void fail(int error) const;

    std::string path_;    // as given, for messages
    std::string target_;  // the file written: path with its links followed
    Writer write_;
    Kind kind_ = Kind::replaced;
    int fd_ = -1;       // an in-place output, open
    std::string temp_;  // a replaced output's temporary file, written
    dev_t dev_ = 0;
    ino_t ino_ = 0;
};

}  // namespace spectrum

#endif
