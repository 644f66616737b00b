// Writing an output file whole or not at all.
#ifndef TARVEX_SPECTRUM_OUTPUT_FILE_H
#define TARVEX_SPECTRUM_OUTPUT_FILE_H

#include <string>

namespace spectrum {

// Writes contents to a temporary file beside path. commit() renames it to
// path; a StagedFile destroyed before that removes it, so an error never
// leaves a half-written file or spoils one that was there. Throws
// std::runtime_error naming path when the file cannot be written.
class StagedFile {
public:
    StagedFile(std::string path, const std::string& contents);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void commit();

private:
    std::string path_;
    std::string temp_;
};

}  // namespace spectrum

#endif
