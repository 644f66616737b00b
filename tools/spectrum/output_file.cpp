#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "messages.h"

namespace spectrum {
namespace {

// path with every symbolic link along the last component followed; the
// result names the file itself or, for a dangling link, where it would be.
// Returns an errno value in error when that cannot be done.
std::string follow_links(std::string path, int& error) {
    error = 0;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return path;
        }
        std::string target(buf.data(), static_cast<std::size_t>(n));
        const auto slash = path.rfind('/');
        if (target.front() != '/' && slash != std::string::npos)
            target = path.substr(0, slash + 1) + target;
        path = std::move(target);
    }
    error = ELOOP;
    return path;
}

// Writes all of a stream's output through write, then flushes and closes it;
// the first errno met, or 0.
int write_through(std::FILE* out, const OutputFile::Writer& write, bool close) {
    write(out);
    int error = std::fflush(out) == 0 && !std::ferror(out) ? 0 : (errno != 0 ? errno : EIO);
    if (close && std::fclose(out) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, Writer write)
    : path_(path), write_(std::move(write)) {
    struct stat out {};
    const bool have_stdout = fstat(STDOUT_FILENO, &out) == 0;
    struct stat st {};
    if (path == "-" || (stat(path.c_str(), &st) == 0 && have_stdout && st.st_dev == out.st_dev &&
                        st.st_ino == out.st_ino)) {
        kind_ = Kind::standard_output;
        dev_ = have_stdout ? out.st_dev : 0;
        ino_ = have_stdout ? out.st_ino : 0;
        return;
    }
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) fail(EISDIR);
        kind_ = Kind::in_place;
        fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) fail(errno);
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        return;
    }

    int error = 0;
    target_ = follow_links(path, error);
    if (error != 0) fail(error);
    const bool exists = stat(target_.c_str(), &st) == 0;
    // Beside the target, under a short name of its own, so that a target
    // name near the longest a folder allows still gets one.
    const auto slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string pattern = folder + ".tarvex-spectrum-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) fail(errno);
    temp_ = name.data();

    // mkstemp makes the file private: give it the mode of the file it
    // replaces, or the mode a plain create would.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
        dev_ = st.st_dev;
        ino_ = st.st_ino;
        // Kept when the caller may (root, or a file of its own); else the new owner is fine.
        if (fchown(fd, st.st_uid, st.st_gid) != 0) mode &= 0777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    error = fchmod(fd, mode) == 0 ? 0 : errno;
    std::FILE* stream = error == 0 ? fdopen(fd, "w") : nullptr;
    if (error == 0 && !stream) error = errno;
    if (stream) {
        error = write_through(stream, write_, true);
    } else {
        close(fd);
    }
    if (error != 0) {
        unlink(temp_.c_str());
        temp_.clear();
        fail(error);
    }
}

OutputFile::~OutputFile() {
    if (!temp_.empty()) unlink(temp_.c_str());
    if (fd_ >= 0) close(fd_);
}

bool OutputFile::same_as(const OutputFile& other) const {
    if (to_stdout() || other.to_stdout()) return to_stdout() && other.to_stdout();
    if (ino_ != 0 || other.ino_ != 0) return dev_ == other.dev_ && ino_ == other.ino_;
    return target_ == other.target_;
}

void OutputFile::commit() {
    int error = 0;
    switch (kind_) {
        case Kind::standard_output:
            error = write_through(stdout, write_, false);
            break;
        case Kind::in_place: {
            std::FILE* stream = fdopen(fd_, "w");
            if (!stream) fail(errno);
            fd_ = -1;
            error = write_through(stream, write_, true);
            break;
        }
        case Kind::replaced:
            if (rename(temp_.c_str(), target_.c_str()) != 0)
                error = errno;
            else
                temp_.clear();
            break;
    }
    if (error != 0) fail(error);
}

void OutputFile::fail(int error) const {
    throw OutputError("cannot write " + printable(path_) + ": " + std::strerror(error));
}

}  // namespace spectrum
