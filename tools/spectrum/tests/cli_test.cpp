// tarvex-spectrum run as a process: good paths, bad input (exit 2, one line
// naming the file and line, no output file left), audio input, and a plot
// that a real renderer turns into a picture.
#include "cli_support.h"

namespace {

using namespace cli;

// Checks the program from outside: each test writes its inputs into the fixture's directory, runs
// the program there and compares exit status, printed text and files left behind. Success is
// status 0, bad input 2 and an output that cannot be written 1. Tests with a table of cases run
// them in turn in one directory, so a later run overwrites an earlier one's output. The MP3 test
// skips itself when libsndfile cannot encode that format, while the plot test fails without
// rsvg-convert.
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
    // The comment and the blank line must be skipped, or this file would not agree with the CSV
    // one.
    spit(dir_ / "one.txt", "# a comment\n\n" + numbers);
    std::string csv = "time,volts\r\n";  // a header, and Windows line ends
    std::istringstream in(numbers);
    std::string line;
    // Each field read here has a space before the number and a carriage return after it, and must
    // still give the same value.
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
        // one.txt is standard input for every run, but only the runs that name no file, or "-",
        // need it.
        const Outcome r = spectrum(a, (dir_ / "one.txt").string());
        ASSERT_EQ(r.status, 0) << args.back() << ": " << r.err;
        // 5 cycles in 64 samples at 64 Hz is 5 Hz, exactly on a bin.
        EXPECT_EQ(top_frequencies(r.out).front(), 5.0) << r.out;
        const std::string got = slurp(dir_ / "out.csv");
        // The first run's CSV is the reference; the others must match it byte for byte.
        if (first.empty()) first = got;
        EXPECT_EQ(got, first) << args.back();
    }
}

TEST_F(Cli, CsvHoldsEveryBinShown) {
    spit(dir_ / "in.txt", cosine_text(100, 10, 1.0));
    // bins is the number of samples transformed, not the number of rows. Dropping 20 of 100 leaves
    // 80, which gives 80 / 2 + 1 = 41 rows spaced 100 / 80 = 1.25 Hz apart.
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
        // The comparison is exact, so the CSV must print enough digits to bring back the same
        // double.
        for (std::size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(rows[k].first, c.rate / c.bins * static_cast<double>(k));
    }
    // The cosine on bin 10: amplitude 1 there, and phase 0.
    std::string header;
    // out.csv still holds the output of the last case, the phases; that case must stay last for
    // this check.
    auto rows = read_csv(slurp(dir_ / "out.csv"), &header);
    EXPECT_NEAR(rows[10].second, 0.0, 1e-9);
    ASSERT_EQ(spectrum({"in.txt", "-r", "100", "--csv", "out.csv"}).status, 0);
    rows = read_csv(slurp(dir_ / "out.csv"), &header);
    EXPECT_NEAR(rows[10].second, 1.0, 1e-12);
    // Phases alone (no table, no plot) take one library call, and come out the same.
    ASSERT_EQ(spectrum({"in.txt", "-r", "100", "-k", "phase", "--csv", "a.csv"}).status, 0);
    ASSERT_EQ(spectrum({"in.txt", "-r", "100", "-k", "phase", "-t", "0", "--csv", "b.csv"}).status,
              0);
    EXPECT_EQ(slurp(dir_ / "a.csv"), slurp(dir_ / "b.csv"));
}

TEST_F(Cli, AudioFilesGiveTheirRateAndChannels) {
    // 800 frames at 8000 Hz put the bins 10 Hz apart, so both tones fall on a bin: 1000 Hz on 100
    // and 2000 Hz on 200.
    write_audio(dir_ / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 800);
    write_audio(dir_ / "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8000, 800);
    struct Case {
        std::vector<std::string> args;
        double strongest, amplitude, rate;
    };
    // The mix halves each tone, since the other channel is silent at that frequency: 0.6 becomes
    // 0.3. Reading the file at 4000 Hz instead of 8000 halves every frequency, so the 2000 Hz tone
    // shows at 1000.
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
        // Frequency to row: 1000 / 8000 * 800 = 100. The tolerance leaves room for the 16-bit
        // rounding of the FLAC file.
        EXPECT_NEAR(rows.at(static_cast<std::size_t>(c.strongest / c.rate * 800)).second,
                    c.amplitude, 1e-3);
    }
}

TEST_F(Cli, BadInputExitsTwoWithOneLineAndNoOutputFile) {
    spit(dir_ / "bad.txt", "1.0\n2.0\n\n# fine\nabc\n");
    spit(dir_ / "nan.txt", "1.0\nnan\n");
    // 1e999 is beyond the range of a double and reads as infinity.
    spit(dir_ / "huge.txt", "1.0\n1e999\n");
    spit(dir_ / "empty.txt", "# nothing\n\n");
    spit(dir_ / "pairs.csv", "1,2\n3\n");
    spit(dir_ / "commas.txt", "1,2\n");
    spit(dir_ / "broken.wav", "RIFF....WAVEfmt nothing like audio");
    spit(dir_ / "short.txt", "1\n2\n3\n");
    write_audio(dir_ / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 64);
    // An output file from before, which a failed run must leave as it was.
    spit(dir_ / "old.csv", "kept\n");
    spit(dir_ / "signs.txt", "1\n+-1\n");
    spit(dir_ / "control.txt", "1\n\x1b[31mred\x07'x\n");
    // The explicit length is needed because a plain literal would end at the NUL.
    spit(dir_ / "nul.txt", std::string("2\0x\n", 4));
    // The literal is split because a hexadecimal escape would otherwise swallow the digit 1 after
    // it. The six bytes are a byte-order mark, "1" and a newline in little-endian UTF-16.
    spit(dir_ / "utf16.txt", std::string("\xff\xfe"
                                         "1\0\n\0",
                                         6));
    // 2 << 20 digits are twice the longest line allowed.
    spit(dir_ / "long.txt", "1\n" + std::string(2 << 20, '1') + "\n");
    std::string junk;
    // The unsigned product wraps around and its top byte is kept, so the junk looks random but is
    // the same on every run.
    for (unsigned i = 0; i < 4096; ++i) junk += static_cast<char>((i * 2654435761u) >> 24);
    spit(dir_ / "junk.mp3", junk);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message is a part of the line expected on standard error. /dev/zero never ends and
    // holds no newline, so that case finishes only because the limit on line length stops the
    // reading.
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
        {{"-r", "8", "signs.txt"}, "signs.txt:2: not a number: '+-1'"},
        {{"-r", "8", "control.txt"}, "control.txt:2: not a number: '\\x1b[31mred\\x07\\'x'"},
        {{"-r", "8", "nul.txt"}, "nul.txt:1: not a number: '2\\x00x'"},
        {{"-r", "8", "utf16.txt"}, "utf16.txt:1: not a number: '\\xff\\xfe1\\x00'"},
        {{"-r", "8", "long.txt"}, "long.txt:2: line longer than 1.0 MiB"},
        {{"-r", "8", "/dev/zero"}, "/dev/zero:1: line longer than 1.0 MiB"},
        {{"-r", "8", "a\x1b]0;title\x07.txt"}, "a\\x1b]0;title\\x07.txt: cannot open"},
        {{"junk.mp3"}, "junk.mp3: cannot read audio"},
        {{"-r", "+-1", "short.txt"}, "--rate: not a positive number: '+-1'"},
        {{"-r", "8", "-w", "kaiser", "short.txt"}, "--window: rectangular, hann, hamming"},
        {{"-r", "8", "--average", "0", "short.txt"}, "--average: at least 1 segment"},
        {{"-r", "8", "--overlap", "1", "short.txt"}, "--overlap: a fraction from 0"},
        {{"-r", "8", "--average", "4", "short.txt"},
         "short.txt: 3 samples are too few for 4 segments"},
        {{"-r", "8", "--average", "2", "-k", "phase", "short.txt"}, "phases cannot be averaged"},
        {{"-r", "8", "--psd", "-k", "phase", "short.txt"}, "--kind phase and --psd"},
        {{"-r", "8", "--two-sided=yes", "short.txt"}, "two-sided"},
    };
    // Taken once all inputs and old.csv exist, so a plot or temporary file left by a failed run
    // shows up as a difference.
    const auto before = files();
    for (const Case& c : cases) {
        // The outputs come first and the case's own arguments last, so that a lone -r really has
        // nothing after it.
        std::vector<std::string> args{"--csv", "old.csv", "--plot", "new.svg"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = spectrum(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos)
            << "expected '" << c.message << "' in " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Whatever the input held, the message is plain text.
        EXPECT_TRUE(std::all_of(r.err.begin(), r.err.end(), [](char ch) {
            // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they
            // are above 0x7e).
            return ch == '\n' || (ch >= 0x20 && ch < 0x7f);
        })) << c.message;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(files(), before) << c.message;
        // The listing compares names only, so the old file's content needs a check of its own.
        EXPECT_EQ(slurp(dir_ / "old.csv"), "kept\n") << c.message;
    }
}

TEST_F(Cli, TextAsOtherProgramsWriteItIsRead) {
    struct Case {
        std::string text;
        std::vector<std::string> args;
        std::string summary;
    };
    // The first literal is split so that the escape does not take in the digit 1; v is no
    // hexadecimal digit, so the second needs no split. 1e-400 underflows to zero and 0x1p-3 is
    // 0.125; both count as samples.
    const Case cases[] = {
        {"\xef\xbb\xbf"
         "1\n2\n3\n4\n",
         {},
         "4 samples"},  // a byte-order mark
        {"\xef\xbb\xbfv,w\n1,5\n2,6\n", {"--column", "v"}, "2 samples"},
        {"1e-400\n-4.9e-324\n1\n", {}, "3 samples"},  // underflow is a finite value
        {"0x1p-3\n+2\n.5\n", {}, "3 samples"},
        {"-2.5\n", {"--window", "hann"}, "1 sample at 8 Hz"},
    };
    for (const Case& c : cases) {
        spit(dir_ / "in.txt", c.text);
        std::vector<std::string> args{"-r", "8", "in.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = spectrum(args);
        EXPECT_EQ(r.status, 0) << c.summary << ": " << r.err;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
    }
}

TEST_F(Cli, OptionsParseAsTheyAlwaysHave) {
    // A name that starts with a dash can be given as ./-x.txt or after "--"; otherwise it would
    // look like an option.
    spit(dir_ / "-x.txt", cosine_text(16, 2, 1.0));
    // 254 bytes, where common Linux file systems allow 255: writing first to a temporary file
    // named by a longer suffix would fail.
    const std::string long_name = std::string(250, 'a') + ".csv";  // near the longest a name may be
    struct Case {
        std::vector<std::string> args;
        std::string summary;
    };
    const Case cases[] = {
        {{"-r", "1", "--rate", "16", "./-x.txt"}, "16 samples at 16 Hz"},  // the last value wins
        {{"--rate=16", "--", "-x.txt"}, "16 samples at 16 Hz"},
        {{"-r16", "--top=1", "--two-sided", "./-x.txt"}, "16 bins shown"},
        {{"-r", "16", "./-x.txt", "--csv", long_name}, "16 samples"},
    };
    for (const Case& c : cases) {
        const Outcome r = spectrum(c.args);
        EXPECT_EQ(r.status, 0) << c.summary << ": " << r.err;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
    }
    // rfind with position 0 tests only the start of the text, so this asks whether the file begins
    // with the header.
    EXPECT_EQ(slurp(dir_ / long_name).rfind("frequency_hz,amplitude\n", 0), 0u);
}

TEST_F(Cli, DecoderWarningsArePrintedEscaped) {
    // An MP3 with damaged frames: libsndfile's decoder complains as it resyncs.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open((dir_ / "tone.mp3").c_str(), SFM_WRITE, &info);
    // Encoding MP3 is optional in libsndfile, so its absence is no failure of the program under
    // test.
    if (!f) GTEST_SKIP() << "this libsndfile writes no MP3";
    std::vector<double> x(40000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 8000);
    sf_write_double(f, x.data(), static_cast<sf_count_t>(x.size()));
    sf_close(f);
    std::string bytes = slurp(dir_ / "tone.mp3");
    // 40 bytes in every 700 are overwritten from offset 2000 on, which leaves the beginning intact
    // for recognising the format; the bound keeps the last patch inside the data. The first byte
    // of each patch is an escape character, and the cast wraps larger values into a byte.
    for (std::size_t k = 2000; k + 40 < bytes.size(); k += 700)
        for (std::size_t j = 0; j < 40; ++j) bytes[k + j] = static_cast<char>(0x1b + j * 37);
    spit(dir_ / "tone.mp3", bytes);

    const Outcome r = spectrum({"tone.mp3", "--top", "1"});
    // Damaged frames are a matter for warnings: the run must still succeed.
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    std::string line;
    int notes = 0;
    while (std::getline(lines, line)) {
        ++notes;
        EXPECT_EQ(line.rfind("tarvex-spectrum: tone.mp3: decoder: ", 0), 0u) << line;
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) {
            return ch >= 0x20 && ch < 0x7f;
        })) << line;
    }
    EXPECT_GE(notes, 1);
    EXPECT_LE(notes, 4);  // three, and how many more there were
}

TEST_F(Cli, UnwritableOutputExitsOneAndLeavesNothing) {
    spit(dir_ / "in.txt", "1\n2\n3\n4\n");
    // The CSV could be written, but the plot's directory does not exist. The run must then leave
    // no CSV either, which the listing below checks.
    const Outcome r =
        spectrum({"-r", "4", "in.txt", "--csv", "out.csv", "--plot", "no/such/dir/p.svg"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write no/such/dir/p.svg"), std::string::npos) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"in.txt"});
}

TEST_F(Cli, PlotRendersToAPictureWithTraceAxesAndText) {
    // The input's name goes into the title, so it must come out escaped.
    fs::copy_file(TARVEX_SIGNAL, dir_ / "a&b <signal>.txt");
    // Both kinds of y axis are drawn, linear and decibel, and must pass the same checks.
    for (const bool db : {false, true}) {
        std::vector<std::string> args{"-r", "256", "a&b <signal>.txt", "--plot", "plot.svg"};
        if (db) args.push_back("--db");
        ASSERT_EQ(spectrum(args).status, 0);
        // With no slash in its name, rsvg-convert is looked up on PATH. It rejects malformed XML,
        // so a title left unescaped would fail here.
        const Outcome render = run_program("rsvg-convert", {"plot.svg", "-o", "plot.png"}, dir_);
        ASSERT_EQ(render.status, 0) << "rsvg-convert (librsvg2-bin) failed: " << render.err;
        const Picture p = read_png(dir_ / "plot.png");
        ASSERT_EQ(p.width, 800u);
        ASSERT_EQ(p.height, 480u);
        // Count white background, dark ink (axes, ticks, text) and the blue trace.
        std::size_t white = 0, dark = 0, blue = 0;
        // The trace colour #1f5fa8 is 31, 95, 168: it counts as blue since 168 > 31 + 60, and not
        // as dark since its green is above 80.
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
        // 80 is the plot's left edge when the y labels need no extra room, and 696 its width with
        // a right margin of 24, so x is 80 + 54 = 134. Rows count down from the top; starting at
        // the picture's height makes the check fail if no blue is found.
        std::size_t highest = p.height;
        for (std::size_t y = 0; y < p.height; ++y) {
            // Two columns either side allow for rounding and the width of the line.
            for (std::size_t dx = x - 2; dx <= x + 2; ++dx) {
                const png_byte* px = &p.rgba[4 * (y * p.width + dx)];
                if (px[2] > 120 && px[2] > px[0] + 60 && y < highest) highest = y;
            }
        }
        // The frame starts at row 40 and is 384 high, so the peak must reach its top fifth, above
        // row 116.
        EXPECT_LT(highest, 40u + 384u / 5) << "db " << db;
        // Without this, the second pass could read the first pass's picture if the renderer wrote
        // none.
        fs::remove(dir_ / "plot.png");
    }
}

}  // namespace
