// tarvex-spectrum run as a process: good paths, bad input (exit 2, one line
// naming the file and line, no output file left), audio input, and a plot
// that a real renderer turns into a picture.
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

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Runs program with args, standard input from stdin_path, in directory dir.
Outcome run_program(const std::string& program, const std::vector<std::string>& args,
                    const fs::path& dir, const std::string& stdin_path = "/dev/null") {
    const fs::path out = dir / ".stdout", err = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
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
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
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
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

// Rows of "frequency,value" after the header.
std::vector<std::pair<double, double>> read_csv(const std::string& text, std::string* header) {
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
std::vector<double> top_frequencies(const std::string& out) {
    std::istringstream in(out);
    std::string line;
    std::vector<double> f;
    std::getline(in, line);  // the summary
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) f.push_back(std::stod(line));
    return f;
}

std::string cosine_text(int n, double cycles, double amplitude) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g\n", amplitude * std::cos(2 * M_PI * cycles * i / n));
        s += buf;
    }
    return s;
}

TEST_F(Cli, BundledSignalShowsItsFourComponentsStrongestFirst) {
    const Outcome r = spectrum({"--rate", "256", "--top", "4", TARVEX_SIGNAL});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("512 samples at 256 Hz"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("257 bins shown, 0 to 128 Hz"), std::string::npos) << r.out;
    // Refined between bins, the tones read within the noise of their bins (0.5 Hz apart).
    const std::vector<double> expected{10.0, 37.5, 0.0, 80.0};
    const auto got = top_frequencies(r.out);
    ASSERT_EQ(got.size(), expected.size()) << r.out;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 0.01) << r.out;
}

TEST_F(Cli, TextFromStandardInputAndEveryCsvColumnFormAgree) {
    const std::string numbers = cosine_text(64, 5, 2.0);
    spit(dir_ / "one.txt", "# a comment\n\n" + numbers);
    std::string csv = "time,volts\r\n";  // a header, and Windows line ends
    std::istringstream in(numbers);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) csv += std::to_string(i) + ", " + line + "\r\n";
    spit(dir_ / "two.csv", csv);

    const std::vector<std::vector<std::string>> ways = {
        {"-r", "64", "one.txt"},
        {"-r", "64"},  // standard input
        {"-r", "64", "-"},
        {"-r", "64", "--column", "2", "two.csv"},
        {"--rate=64", "--column=volts", "two.csv"},
    };
    std::string first;
    for (const auto& args : ways) {
        std::vector<std::string> a = args;
        a.insert(a.end(), {"--csv", "out.csv"});
        const Outcome r = spectrum(a, (dir_ / "one.txt").string());
        ASSERT_EQ(r.status, 0) << args.back() << ": " << r.err;
        EXPECT_EQ(top_frequencies(r.out).front(), 5.0) << r.out;
        const std::string got = slurp(dir_ / "out.csv");
        if (first.empty()) first = got;
        EXPECT_EQ(got, first) << args.back();
    }
}

TEST_F(Cli, CsvHoldsEveryBinShown) {
    spit(dir_ / "in.txt", cosine_text(100, 10, 1.0));
    struct Case {
        std::vector<std::string> args;
        std::string header;
        std::size_t rows;
        double rate;
        double bins;
    };
    const Case cases[] = {
        {{}, "frequency_hz,amplitude", 51, 100, 100},
        {{"--two-sided"}, "frequency_hz,amplitude", 100, 100, 100},
        {{"--drop", "20"}, "frequency_hz,amplitude", 41, 100, 80},
        {{"--kind", "phase"}, "frequency_hz,phase_deg", 51, 100, 100},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"in.txt", "-r", "100", "--csv", "out.csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = spectrum(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string header;
        const auto rows = read_csv(slurp(dir_ / "out.csv"), &header);
        EXPECT_EQ(header, c.header);
        ASSERT_EQ(rows.size(), c.rows) << header;
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(rows[k].first, c.rate / c.bins * static_cast<double>(k));
    }
    // The cosine on bin 10: amplitude 1 there, and phase 0.
    std::string header;
    auto rows = read_csv(slurp(dir_ / "out.csv"), &header);
    EXPECT_NEAR(rows[10].second, 0.0, 1e-9);
    ASSERT_EQ(spectrum({"in.txt", "-r", "100", "--csv", "out.csv"}).status, 0);
    rows = read_csv(slurp(dir_ / "out.csv"), &header);
    EXPECT_NEAR(rows[10].second, 1.0, 1e-12);
}

// A stereo file: 0.6 at 1000 Hz on the left, 0.4 at 2000 Hz on the right.
void write_audio(const fs::path& path, int format, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<double> frames_lr(2 * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < frames_lr.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        frames_lr[2 * i] = 0.6 * std::sin(2 * M_PI * 1000.0 * t);
        frames_lr[2 * i + 1] = 0.4 * std::sin(2 * M_PI * 2000.0 * t);
    }
    sf_writef_double(f, frames_lr.data(), frames);
    sf_close(f);
}

TEST_F(Cli, AudioFilesGiveTheirRateAndChannels) {
    write_audio(dir_ / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 800);
    write_audio(dir_ / "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 800);
    struct Case {
        std::vector<std::string> args;
        double strongest, amplitude, rate;
    };
    const Case cases[] = {
        {{"tone.wav"}, 1000, 0.3, 8000},  // the mean of both channels
        {{"tone.wav", "--channel", "1"}, 1000, 0.6, 8000},
        {{"tone.wav", "--channel", "2"}, 2000, 0.4, 8000},
        {{"tone.flac", "--channel", "2"}, 2000, 0.4, 8000},
        {{"tone.wav", "--rate", "4000", "--channel", "2"}, 1000, 0.4, 4000},  // --rate wins
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--top", "1", "--csv", "out.csv"});
        const Outcome r = spectrum(args);
        ASSERT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.out.find("800 samples at " + std::to_string(static_cast<int>(c.rate)) + " Hz"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(top_frequencies(r.out), std::vector<double>{c.strongest}) << r.out;
        std::string header;
        const auto rows = read_csv(slurp(dir_ / "out.csv"), &header);
        EXPECT_NEAR(rows.at(static_cast<std::size_t>(c.strongest / c.rate * 800)).second,
                    c.amplitude, 1e-3);
    }
}

TEST_F(Cli, BadInputExitsTwoWithOneLineAndNoOutputFile) {
    spit(dir_ / "bad.txt", "1.0\n2.0\n\n# fine\nabc\n");
    spit(dir_ / "nan.txt", "1.0\nnan\n");
    spit(dir_ / "huge.txt", "1.0\n1e999\n");
    spit(dir_ / "empty.txt", "# nothing\n\n");
    spit(dir_ / "pairs.csv", "1,2\n3\n");
    spit(dir_ / "commas.txt", "1,2\n");
    spit(dir_ / "broken.wav", "RIFF....WAVEfmt nothing like audio");
    spit(dir_ / "short.txt", "1\n2\n3\n");
    write_audio(dir_ / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 64);
    spit(dir_ / "old.csv", "kept\n");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"-r", "8", "bad.txt"}, "bad.txt:5: not a number: 'abc'"},
        {{"-r", "8", "nan.txt"}, "nan.txt:2: not a finite number"},
        {{"-r", "8", "huge.txt"}, "huge.txt:2: not a finite number"},
        {{"-r", "8", "empty.txt"}, "empty.txt: no samples"},
        {{"-r", "8", "-c", "2", "pairs.csv"}, "pairs.csv:2: no column 2"},
        {{"-r", "8", "-c", "volts", "pairs.csv"}, "pairs.csv:1: no column named 'volts'"},
        {{"-r", "8", "commas.txt"}, "commas.txt:1: not a number: '1,2' (for CSV"},
        {{"-r", "8", "missing.txt"}, "missing.txt: cannot open"},
        {{"-r", "8", "."}, ".: is a directory"},
        {{"broken.wav"}, "broken.wav: cannot read audio"},
        {{"tone.wav", "--channel", "3"}, "tone.wav: no channel 3"},
        {{"short.txt"}, "no sampling rate"},
        {{"-r", "8", "--drop", "3", "short.txt"}, "short.txt: cannot drop 3 of 3 samples"},
        {{"-r", "0", "short.txt"}, "--rate: not a positive number"},
        {{"-r", "nan", "short.txt"}, "--rate: not a positive number"},
        {{"-r", "8", "--top", "x", "short.txt"}, "--top: not a whole number"},
        {{"-r", "8", "--kind", "power", "short.txt"}, "--kind: amplitude or phase"},
        {{"-r", "8", "--bogus", "short.txt"}, "unknown option --bogus"},
        {{"-r", "8", "--channel", "1", "short.txt"}, "--channel is for audio"},
        {{"-r", "8", "short.txt", "bad.txt"}, "more than one input"},
        {{"-r"}, "--rate: 1 required HZ missing"},
    };
    const auto before = files();
    for (const Case& c : cases) {
        std::vector<std::string> args{"--csv", "old.csv", "--plot", "new.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = spectrum(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << "expected '" << c.message << "' in " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(files(), before) << c.message;
        EXPECT_EQ(slurp(dir_ / "old.csv"), "kept\n") << c.message;
    }
}

TEST_F(Cli, UnwritableOutputExitsOneAndLeavesNothing) {
    spit(dir_ / "in.txt", "1\n2\n3\n4\n");
    const Outcome r =
        spectrum({"-r", "4", "in.txt", "--csv", "out.csv", "--plot", "no/such/dir/p.svg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write no/such/dir/p.svg"), std::string::npos) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"in.txt"});
}

struct Picture {
    png_uint_32 width = 0, height = 0;
    std::vector<png_byte> rgba;
};

Picture read_png(const fs::path& path) {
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

TEST_F(Cli, PlotRendersToAPictureWithTraceAxesAndText) {
    // The input's name goes into the title, so it must come out escaped.
    fs::copy_file(TARVEX_SIGNAL, dir_ / "a&b <signal>.txt");
    for (const bool db : {false, true}) {
        std::vector<std::string> args{"-r", "256", "a&b <signal>.txt", "--plot", "plot.svg"};
        if (db) args.push_back("--db");
        ASSERT_EQ(spectrum(args).status, 0);
        const Outcome render = run_program("rsvg-convert", {"plot.svg", "-o", "plot.png"}, dir_);
        ASSERT_EQ(render.status, 0) << "rsvg-convert (librsvg2-bin) failed: " << render.err;
        const Picture p = read_png(dir_ / "plot.png");
        ASSERT_EQ(p.width, 800u);
        ASSERT_EQ(p.height, 480u);
        // Count white background, dark ink (axes, ticks, text) and the blue trace.
        std::size_t white = 0, dark = 0, blue = 0;
        for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
            const int r = p.rgba[i], g = p.rgba[i + 1], b = p.rgba[i + 2], a = p.rgba[i + 3];
            if (a == 255 && r > 245 && g > 245 && b > 245) ++white;
            if (a == 255 && r < 80 && g < 80 && b < 80) ++dark;
            if (a == 255 && b > 120 && b > r + 60) ++blue;
        }
        const std::size_t all = std::size_t{p.width} * p.height;
        EXPECT_GT(white, all / 2) << "db " << db;
        EXPECT_GT(dark, 1000u) << "db " << db;
        EXPECT_GT(blue, 500u) << "db " << db;
        // The trace rises at 10 Hz, the strongest bin: in the column at
        // 10/128 of the plot's width, blue reaches near the top of the frame.
        const std::size_t x = 80 + static_cast<std::size_t>(696.0 * 10 / 128);
        std::size_t highest = p.height;
        for (std::size_t y = 0; y < p.height; ++y) {
            for (std::size_t dx = x - 2; dx <= x + 2; ++dx) {
                const png_byte* px = &p.rgba[4 * (y * p.width + dx)];
                if (px[2] > 120 && px[2] > px[0] + 60 && y < highest) highest = y;
            }
        }
        EXPECT_LT(highest, 40u + 384u / 5) << "db " << db;
        fs::remove(dir_ / "plot.png");
    }
}

}  // namespace
