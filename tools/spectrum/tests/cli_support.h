// Running tarvex-spectrum as its users do, for the tests: a process with
// arguments, standard input and files in a directory of its own, and readers
// for what it writes.
#ifndef TARVEX_SPECTRUM_CLI_SUPPORT_H
#define TARVEX_SPECTRUM_CLI_SUPPORT_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Runs a program as a child process inside a scratch directory and hands back its exit status,
// both output streams and the files it wrote. The fixture makes that directory before each test
// and deletes it afterwards; its spectrum method passes it to run_program, which collects the
// streams through files there. The free functions prepare text and audio inputs, and parse CSV,
// the printed table and PNG pictures. run_program moves the whole test process into the directory
// while it spawns, so calls must not overlap in threads.
extern char** environ;

namespace cli {

namespace fs = std::filesystem;

// status stays -1 when the program could not be started; after a run it is the exit code, or 128
// plus the signal's number.
struct Outcome {
    int status = -1;
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Runs program with args, standard input from stdin_path, in directory dir.
inline Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                           const fs::path& dir, const std::string& stdin_path = "/dev/null") {
    // Files rather than pipes take the output, so the child cannot block on a full pipe while
    // waitpid runs. The child opens these paths after the move into dir, so dir must be absolute,
    // and a relative stdin_path is looked up inside dir.
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings of all, which must therefore stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A spawned child inherits the working directory, so the parent steps into dir for the spawn
    // alone and is back before the result is checked.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    Outcome r;
    const int spawned =
        posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    fs::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        r.err = "cannot start " + program;
        return r;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A crash can't pass for an expected exit code: signal 11 gives 139.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = slurp(out);
    r.err = slurp(err);
    // The capture files go, so that files() lists what the test and the program made.
    fs::remove(out);
    fs::remove(err);
    return r;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep tests that run in parallel processes apart.
        dir_ = fs::temp_directory_path() /
               ("tarvex-cli-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome spectrum(const std::vector<std::string>& args,
                     const std::string& stdin_path = "/dev/null") {
        return run_program(TARVEX_SPECTRUM, args, dir_, stdin_path);
    }
    // The names in the working directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified; sorting lets two listings be compared with ==.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// Rows of "frequency,value" after the header.
inline std::vector<std::pair<double, double>> read_csv(const std::string& text,
                                                       std::string* header) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, *header);
    std::vector<std::pair<double, double>> rows;
    while (std::getline(in, line)) {
        const auto comma = line.find(',');
        rows.emplace_back(std::stod(line.substr(0, comma)), std::stod(line.substr(comma + 1)));
    }
    return rows;
}

// The frequencies of the table of strongest bins, in the order printed.
inline std::vector<double> top_frequencies(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    // stod stops after the leading number, so the further columns of a row are ignored.
    std::vector<double> f;
    std::getline(in, line);  // the summary
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) f.push_back(std::stod(line));
    return f;
}

// A whole number of cycles over the n samples puts the tone exactly on a bin, and 17 significant
// digits bring each double back unchanged.
inline std::string cosine_text(int n, double cycles, double amplitude) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g\n", amplitude * std::cos(2 * M_PI * cycles * i / n));
        s += buf;
    }
    return s;
}

// A stereo file: 0.6 at 1000 Hz on the left, 0.4 at 2000 Hz on the right.
inline void write_audio(const fs::path& path, int format, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<double> frames_lr(2 * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < frames_lr.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        frames_lr[2 * i] = 0.6 * std::sin(2 * M_PI * 1000.0 * t);
        frames_lr[2 * i + 1] = 0.4 * std::sin(2 * M_PI * 2000.0 * t);
    }
    // The count is in frames, each a left and a right sample, so half the vector's size.
    sf_writef_double(f, frames_lr.data(), frames);
    sf_close(f);
}

struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
};

// A picture that cannot be read comes back with width and height 0, which a check of the size
// catches. Pixels are four bytes each, row after row.
inline Picture read_png(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture p;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
    image.format = PNG_FORMAT_RGBA;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return {};
    p.width = image.width;
    p.height = image.height;
    return p;
}

}  // namespace cli

#endif
