// Output paths as Unix tools treat them: links followed, devices and FIFOs
// written in place, '-' for standard output, regular files replaced whole,
// and a run that fails changes none of its outputs.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <future>

#include "cli_support.h"

namespace {

using namespace cli;

class Outputs : public Cli {
protected:
    void SetUp() override {
        Cli::SetUp();
        spit(dir_ / "in.txt", cosine_text(16, 2, 1.0));
    }
    std::vector<std::string> with_input(std::vector<std::string> args) {
        args.insert(args.begin(), {"in.txt", "-r", "16"});
        return args;
    }
};

constexpr char kCsvHeader[] = "frequency_hz,amplitude\n";

TEST_F(Outputs, LinksAreFollowedAndTheirTargetsWritten) {
    fs::create_directory(dir_ / "sub");
    spit(dir_ / "sub" / "target.csv", "old\n");
    fs::create_symlink("sub/target.csv", dir_ / "link.csv");
    fs::create_symlink("link.csv", dir_ / "chain.csv");
    fs::create_symlink("sub/absent.svg", dir_ / "dangling.svg");
    const Outcome r = spectrum(with_input({"--csv", "chain.csv", "--plot", "dangling.svg"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "chain.csv"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.svg"));
    EXPECT_EQ(slurp(dir_ / "sub" / "target.csv").rfind(kCsvHeader, 0), 0u);
    EXPECT_NE(slurp(dir_ / "sub" / "absent.svg").find("<svg"), std::string::npos);
    // Nothing is left beside the targets but the targets.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "sub")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"absent.svg", "target.csv"}));
}

TEST_F(Outputs, ARegularFileIsReplacedAndKeepsItsPermissions) {
    spit(dir_ / "out.csv", "old\n");
    fs::permissions(dir_ / "out.csv", fs::perms::owner_read | fs::perms::owner_write);
    const Outcome r = spectrum(with_input({"--csv", "out.csv"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / "out.csv").rfind(kCsvHeader, 0), 0u);
    EXPECT_EQ(fs::status(dir_ / "out.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Outputs, AFifoIsWrittenInPlace) {
    const fs::path fifo = dir_ / "pipe.csv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return slurp(fifo); });
    const Outcome r = spectrum(with_input({"--csv", "pipe.csv"}));
    // A tool that never opened the FIFO would leave the reader waiting.
    const int release = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (release >= 0) close(release);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reader.get().rfind(kCsvHeader, 0), 0u);
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(Outputs, ADeviceIsWrittenInPlace) {
    // A node of the null device of our own, so that a fault cannot spoil /dev/null.
    const fs::path dev = dir_ / "null";
    if (mknod(dev.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here (not root, or nodev)";
    const Outcome r = spectrum(with_input({"--csv", "null", "--plot", "null.svg"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(dev));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "null.svg"));
}

TEST_F(Outputs, DashAndTheFileThatIsStandardOutputGoToStandardOutput) {
    // A link of the test's own, as /dev/stdout is: a tool that replaced links
    // would otherwise replace the machine's /dev/stdout.
    fs::create_symlink("/proc/self/fd/1", dir_ / "stdout");
    for (const std::string name : {"-", "stdout"}) {
        const Outcome r = spectrum(with_input({"--csv", name, "--top", "1"}));
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_EQ(r.out.rfind(kCsvHeader, 0), 0u) << name << ": " << r.out;
        // The summary moves to standard error, out of the CSV's way.
        EXPECT_NE(r.err.find("16 samples at 16 Hz"), std::string::npos) << name << ": " << r.err;
        EXPECT_TRUE(fs::is_symlink(dir_ / "stdout")) << name;
        EXPECT_EQ(files(), (std::vector<std::string>{"in.txt", "stdout"})) << name;
    }
    const Outcome both = spectrum(with_input({"--csv", "-", "--plot", "stdout"}));
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("name the same file"), std::string::npos) << both.err;
}

TEST_F(Outputs, ARunThatFailsChangesNoneOfThem) {
    spit(dir_ / "kept.csv", "kept\n");
    fs::create_directory(dir_ / "pd");
    fs::create_symlink("kept.csv", dir_ / "same.csv");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {{"--csv", "out.csv", "--plot", "pd"}, 1, "cannot write pd: Is a directory"},
        {{"--csv", "kept.csv", "--plot", "pd"}, 1, "cannot write pd"},
        {{"--plot", "new.svg", "--csv", "no/such/dir/x.csv"}, 1, "cannot write no/such/dir/x.csv"},
        {{"--csv", "kept.csv", "--plot", "same.csv"}, 2, "name the same file"},
    };
    const auto before = files();
    for (const Case& c : cases) {
        const Outcome r = spectrum(with_input(c.args));
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(files(), before) << c.message;
        EXPECT_EQ(slurp(dir_ / "kept.csv"), "kept\n") << c.message;
        EXPECT_TRUE(fs::is_empty(dir_ / "pd")) << c.message;
    }
}

}  // namespace
