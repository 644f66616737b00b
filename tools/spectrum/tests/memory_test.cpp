// Memory that cannot be had, under a limit on the address space (prlimit):
// one line naming what it was for, and exit status 2.
#include <sys/stat.h>

#include <csignal>
#include <thread>

#include "cli_support.h"

namespace {

using namespace cli;

class Memory : public Cli {
protected:
    // The smallest limit, in bytes, under which the tool analyses one sample.
    std::size_t limit_ = 0;

    void SetUp() override {
        Cli::SetUp();
        spit(dir_ / "one.txt", "1\n");
        for (std::size_t mib : {16, 32, 64, 128, 256}) {
            if (limited(mib << 20, {"-r", "1", "one.txt"}).status == 0) {
                limit_ = mib << 20;
                break;
            }
        }
        if (limit_ == 0)
            GTEST_SKIP() << "prlimit (util-linux) missing, or the tool needs over 256 MiB";
    }

    Outcome limited(std::size_t bytes, std::vector<std::string> args,
                    const std::string& in = "/dev/null") {
        args.insert(args.begin(), {"--as=" + std::to_string(bytes), TARVEX_SPECTRUM});
        return run_program("prlimit", args, dir_, in);
    }
};

void expect_one_line(const Outcome& r, const std::string& start) {
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err.rfind("tarvex-spectrum: out of memory: " + start, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Memory, TextThatOutgrowsMemory) {
    // Standard input from a FIFO that is fed until the tool stops reading.
    const fs::path fifo = dir_ / "numbers";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::thread feed([&] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        std::string zeros;
        for (int i = 0; i < 1 << 15; ++i) zeros += "0\n";
        while (fd >= 0 && write(fd, zeros.data(), zeros.size()) > 0) {
        }
        if (fd >= 0) close(fd);
    });
    const Outcome r = limited(limit_, {"-r", "1"}, fifo.string());
    feed.join();
    expect_one_line(r, "cannot get memory for more than ");
}

TEST_F(Memory, AudioLargerThanMemory) {
    // Mono frames that take twice the limit as doubles.
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir_ / "big.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const std::vector<short> block(1 << 16, 1000);
    for (std::size_t done = 0; done < limit_ / 4; done += block.size())
        sf_write_short(f, block.data(), static_cast<sf_count_t>(block.size()));
    sf_close(f);
    expect_one_line(limited(limit_, {"big.wav"}), "cannot get ");
}

}  // namespace
