// Callers who put the library's manners to the test: outputs that end or start
// at an unmapped page, poisoned dropped samples, arrays misaligned by one
// double, a floating-point environment with traps unmasked, and counts that
// cannot be served, with samples and outputs in memory that faults on any
// access.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <ostream>
#include <vector>

#include "tarvex.h"
#include "under_valgrind.h"

#if defined(_WIN32)
#include <float.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

// A served call under a sanitizer may ask for more memory than the process
// may have; the sanitizer's allocator must then fail the way malloc does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Memory reserved with no access; parts of it can be opened for reading and
// writing. Any access outside the open parts faults.
class Reserved {
public:
    explicit Reserved(std::size_t bytes) : size_(round_up(bytes)) {
#if defined(_WIN32)
        base_ = static_cast<char*>(VirtualAlloc(nullptr, size_, MEM_RESERVE, PAGE_NOACCESS));
#else
        void* p =
            mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
#endif
    }
    ~Reserved() {
        if (base_ == nullptr) return;
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, size_);
#endif
    }
    Reserved(const Reserved&) = delete;
    Reserved& operator=(const Reserved&) = delete;

    // Makes [offset, offset + bytes) readable and writable; both page multiples.
    bool open(std::size_t offset, std::size_t bytes) {
#if defined(_WIN32)
        return VirtualAlloc(base_ + offset, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
#else
        return mprotect(base_ + offset, bytes, PROT_READ | PROT_WRITE) == 0;
#endif
    }

    char* base() const { return base_; }

    static std::size_t page() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return info.dwPageSize;
#else
        return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
    }
    static std::size_t round_up(std::size_t bytes) {
        const std::size_t p = page();
        return (bytes + p - 1) / p * p;
    }

private:
    std::size_t size_;
    char* base_ = nullptr;
};

// n doubles in one open stretch of pages between two unmapped ones, placed
// so that the array ends at the page after it, or starts right after the page
// before it.
enum class Edge { end, start };
class Guarded {
public:
    Guarded(std::size_t n, Edge edge)
        : open_(Reserved::round_up(n * sizeof(double))), pages_(open_ + 2 * Reserved::page()) {
        ok_ = pages_.base() != nullptr && pages_.open(Reserved::page(), open_);
        char* first = pages_.base() + Reserved::page();
        data_ = reinterpret_cast<double*>(edge == Edge::start ? first
                                                              : first + open_ - n * sizeof(double));
    }
    bool ok() const { return ok_; }
    double* data() const { return data_; }

private:
    std::size_t open_;
    Reserved pages_;
    bool ok_ = false;
    double* data_ = nullptr;
};

// The same bit patterns, NaN included.
bool same(const double* a, const double* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// Finite samples with no structure that a transform could lean on.
std::vector<double> noise(std::size_t n, std::uint32_t seed = 1) {
    std::vector<double> x(n);
    std::uint32_t s = seed;
    for (double& v : x) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<double>(s >> 8) / 16777216.0 - 0.5;
    }
    return x;
}

struct Result {
    std::int32_t bins;
    std::vector<double> spectrum, frequency;
};

// The call with plain heap arrays, for comparison.
Result reference(const std::vector<double>& x, std::uint32_t removed, std::int32_t type) {
    const std::size_t nos = x.size() - removed;
    Result r{0, std::vector<double>(nos), std::vector<double>(nos)};
    r.bins = ComputeSpectrum(x.data(), static_cast<std::uint32_t>(x.size()), removed, 1000.0, type,
                             r.spectrum.data(), r.frequency.data());
    return r;
}

// Lengths around the vector widths and unrolling factors, and lengths that
// take each way of transforming: radix passes, odd and even, odd lengths as
// real transforms (625, 1125, 2431), padded transforms for odd primes (127,
// 4099) and twice a prime (74, 514), a large prime with a long cofactor
// (4305 = 105 x 41), and, but under valgrind, which takes it far too long,
// 5 2^20 samples kept after the removed ones, whose radix passes run in
// blocked phases from the samples in place. Even lengths up to 16 unpack
// into a half spectrum of their own (with 3 samples dropped, 11, 13 and 19
// reach 8, 10 and 16 of them); 29 and 31 have radix passes (65 reaches 62),
// 37 to 47 passes written for any radix (77 reaches 74), and odd primes up
// to 251 their correlations done directly (17 to 47, 127, 251; 32, 34, 40
// and 50 reach 29, 31, 37 and 47), and short multiples of the primes above
// 31 groups of them (177, 326). From 16 to 64 the lengths whose primes are
// at most 13 take straight-line transforms, and a few longer ones (16, 18,
// 21, 40, 50, 63, 64, 65, 77; 19, 55, 63, 81 and 128 reach 16, 52, 60, 78
// and 125).
std::vector<std::size_t> lengths(std::size_t removed) {
    std::vector<std::size_t> n = {1,   2,    3,    4,    5,    7,    8,    9,    11,  12,  13,
                                  15,  16,   17,   18,   19,   21,   29,   31,   32,  33,  34,
                                  37,  40,   47,   50,   55,   63,   64,   65,   74,  77,  81,
                                  100, 127,  128,  129,  255,  256,  257,  177,  251, 326, 514,
                                  625, 1000, 1024, 1025, 1125, 2431, 4096, 4099, 4305};
    if (!tarvex_test::under_valgrind()) n.push_back((std::size_t{5} << 20) + removed);
    return n;
}

// Lengths that take each way of finding working memory: radix passes with
// their tables and result on the stack (64, 1000), with the tables there and
// the passes in the outputs (3000, 4096), by residue classes in the outputs
// with the unpacking roots among them (8192, 12000), odd lengths with their
// bins over the spectrum (2187, 3375), the prime and padded lengths, partly
// in the outputs (127, 4099, 65537) or in the heap (10403), and groups of
// prime-length correlations with their samples and tables in the outputs
// and their bins over spent parts (2 * 4099) or after them (3 * 4801 samples
// kept of 14406), or with the tables in the heap too (2 * 2111 kept of 4225),
// and a large prime's first pass before its cofactor's, in the heap (16 * 257);
// primes whose correlation goes in halves, with what one half keeps in the
// spectrum and the tables in frequency (4099 kept of 4102) or one of them in
// the heap (131071 of 131074; on Windows by residue classes), or by residue
// classes in two parts, with the classes' buffer in the outputs (524287 of
// 524290), and a prime on the whole correlation (65537 of 65540); and a large prime's first pass by
// residue classes into frequency, its work memory in spectrum: one pass of
// the cofactor after it (4112 of 4115), two (8224 of 8227), more (16 3 13
// 257 of 160371), the last one's twiddles over all the rest (2 73 139 of
// 20297), and the work in the heap (4 251 of 1007); and a group in the
// outputs with its small tables in the heap (961 71 of 68234).
const std::size_t kMemoryPaths[] = {64,     1000,  3000,  4096, 8192,   12000, 2187, 3375, 127,
                                    4099,   65537, 10403, 8198, 14406,  4225,  8224, 4102, 131074,
                                    524290, 65540, 4115,  8227, 160371, 20297, 1007, 68234};

TEST(HostileCaller, ArraysAgainstUnmappedPagesAreNeitherOverrunNorUnderrun) {
    std::vector<std::size_t> all = lengths(3);
    all.insert(all.end(), std::begin(kMemoryPaths), std::end(kMemoryPaths));
    for (Edge edge : {Edge::end, Edge::start}) {
        for (std::size_t n : all) {
            const std::uint32_t removed = n > 3 ? 3 : 0;
            const std::size_t nos = n - removed;
            const std::vector<double> x = noise(n);
            Guarded samples(n, edge), spectrum(nos, edge), frequency(nos, edge);
            ASSERT_TRUE(samples.ok() && spectrum.ok() && frequency.ok());
            std::memcpy(samples.data(), x.data(), n * sizeof(double));
            for (std::int32_t type : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " type " << type
                                                << (edge == Edge::end ? " at end" : " at start"));
                const Result want = reference(x, removed, type);
                ASSERT_EQ(ComputeSpectrum(samples.data(), static_cast<std::uint32_t>(n), removed,
                                          1000.0, type, spectrum.data(), frequency.data()),
                          static_cast<std::int32_t>(nos));
                EXPECT_TRUE(same(spectrum.data(), want.spectrum.data(), nos));
                EXPECT_TRUE(same(frequency.data(), want.frequency.data(), nos));
            }
        }
    }
}

// The sharing of arrays that the header allows, each array against an
// unmapped page: samples in the spectrum's or the frequency's array, one
// array for both outputs, one for all three. The results are those of
// separate arrays, bit for bit.
TEST(HostileCaller, SharedArraysAgainstUnmappedPagesGiveTheResultsOfSeparateOnes) {
    enum class Share { samples_in_spectrum, samples_in_frequency, outputs, all };
    for (Edge edge : {Edge::end, Edge::start}) {
        for (std::size_t n : kMemoryPaths) {
            const std::uint32_t removed = 3;
            const std::size_t nos = n - removed;
            const std::vector<double> x = noise(n, 11);
            for (Share share : {Share::samples_in_spectrum, Share::samples_in_frequency,
                                Share::outputs, Share::all}) {
                for (std::int32_t type : {0, 1}) {
                    SCOPED_TRACE(testing::Message()
                                 << "n " << n << " type " << type << " sharing "
                                 << static_cast<int>(share)
                                 << (edge == Edge::end ? " at end" : " at start"));
                    const Result want = reference(x, removed, type);
                    // The shared array holds the samples; the others nos values.
                    Guarded first(n, edge), second(nos, edge);
                    ASSERT_TRUE(first.ok() && second.ok());
                    std::memcpy(first.data(), x.data(), n * sizeof(double));
                    double* a = first.data();
                    double* b = second.data();
                    std::int32_t bins = 0;
                    const double* spectrum = nullptr;
                    const double* frequency = nullptr;
                    switch (share) {
                        case Share::samples_in_spectrum:
                            bins = ComputeSpectrum(a, static_cast<std::uint32_t>(n), removed,
                                                   1000.0, type, a, b);
                            spectrum = a, frequency = b;
                            break;
                        case Share::samples_in_frequency:
                            bins = ComputeSpectrum(a, static_cast<std::uint32_t>(n), removed,
                                                   1000.0, type, b, a);
                            spectrum = b, frequency = a;
                            break;
                        case Share::outputs: {
                            Guarded samples(n, edge);
                            ASSERT_TRUE(samples.ok());
                            std::memcpy(samples.data(), x.data(), n * sizeof(double));
                            bins = ComputeSpectrum(samples.data(), static_cast<std::uint32_t>(n),
                                                   removed, 1000.0, type, b, b);
                            frequency = b;
                            break;
                        }
                        case Share::all:
                            bins = ComputeSpectrum(a, static_cast<std::uint32_t>(n), removed,
                                                   1000.0, type, a, a);
                            frequency = a;
                            break;
                    }
                    ASSERT_EQ(bins, static_cast<std::int32_t>(nos));
                    if (spectrum != nullptr) {
                        EXPECT_TRUE(same(spectrum, want.spectrum.data(), nos));
                    }
                    EXPECT_TRUE(same(frequency, want.frequency.data(), nos));
                }
            }
        }
    }
}

TEST(HostileCaller, DroppedSamplesNeverReachTheResult) {
    const std::size_t kept = 64;
    const std::vector<double> x = noise(kept);
    for (std::uint32_t removed : {1u, 5u, 63u}) {
        std::vector<double> poisoned(removed, kNaN);
        poisoned[0] = std::numeric_limits<double>::infinity();
        poisoned.insert(poisoned.end(), x.begin(), x.end());
        for (std::int32_t type : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "removed " << removed << " type " << type);
            const Result want = reference(x, 0, type);
            const Result got = reference(poisoned, removed, type);
            ASSERT_EQ(got.bins, static_cast<std::int32_t>(kept));
            EXPECT_TRUE(same(got.spectrum.data(), want.spectrum.data(), kept));
            EXPECT_TRUE(same(got.frequency.data(), want.frequency.data(), kept));
        }
    }
}

TEST(HostileCaller, ArraysOffsetByOneDoubleGiveTheSameResult) {
    for (std::size_t n : lengths(0)) {
        const std::vector<double> x = noise(n, 7);
        // Room for a 64-byte aligned start and one double past it.
        std::vector<double> xs(n + 9), ss(n + 9), fs(n + 9);
        auto aligned = [](std::vector<double>& v) {
            auto p = reinterpret_cast<std::uintptr_t>(v.data());
            return reinterpret_cast<double*>((p + 63) & ~std::uintptr_t{63});
        };
        for (std::int32_t type : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " type " << type);
            std::vector<double> want[2];
            for (int offset : {0, 1}) {
                double* xp = aligned(xs) + offset;
                double* sp = aligned(ss) + offset;
                double* fp = aligned(fs) + offset;
                std::memcpy(xp, x.data(), n * sizeof(double));
                ASSERT_EQ(
                    ComputeSpectrum(xp, static_cast<std::uint32_t>(n), 0, 48000.0, type, sp, fp),
                    static_cast<std::int32_t>(n));
                want[offset].assign(sp, sp + n);
                want[offset].insert(want[offset].end(), fp, fp + n);
            }
            EXPECT_TRUE(same(want[0].data(), want[1].data(), 2 * n));
        }
    }
}

// The control and status registers that a call must give back as it found
// them. On x86: MXCSR (rounding, masks, flush-to-zero, denormals-are-zero,
// flags) and the x87 control word and exception flags. On AArch64: FPCR
// (rounding, flush-to-zero, default NaN, trap enables) and FPSR (flags).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TARVEX_TEST_FP_REGISTERS 1
struct FpRegisters {
    std::uint32_t mxcsr;
    std::uint16_t x87Control;
    std::uint16_t x87Flags;
    bool operator==(const FpRegisters&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FpRegisters& r) {
    return out << std::hex << "mxcsr " << r.mxcsr << ", x87 control " << r.x87Control
               << ", x87 flags " << r.x87Flags;
}

FpRegisters fp_registers() {
    FpRegisters r{};
    std::uint16_t status = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(r.mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(r.x87Control));
    __asm__ volatile("fnstsw %0" : "=m"(status));
    r.x87Flags = static_cast<std::uint16_t>(status & 0x3f);
    return r;
}

// Flush-to-zero and denormals-are-zero.
void set_flush_to_zero() {
    std::uint32_t m = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(m));
    m |= 1u << 15 | 1u << 6;
    __asm__ volatile("ldmxcsr %0" : : "m"(m));
}
#elif defined(__GNUC__) && defined(__aarch64__)
#define TARVEX_TEST_FP_REGISTERS 1
struct FpRegisters {
    std::uint64_t fpcr;
    std::uint64_t fpsr;
    bool operator==(const FpRegisters&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FpRegisters& r) {
    return out << std::hex << "fpcr " << r.fpcr << ", fpsr " << r.fpsr;
}

FpRegisters fp_registers() {
    FpRegisters r{};
    __asm__ volatile("mrs %0, fpcr" : "=r"(r.fpcr));
    __asm__ volatile("mrs %0, fpsr" : "=r"(r.fpsr));
    return r;
}

// Flush-to-zero and default NaN.
void set_flush_to_zero() {
    std::uint64_t fpcr = 0;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    fpcr |= 1u << 24 | 1u << 25;
    __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
}
#endif

#if defined(TARVEX_TEST_FP_REGISTERS)
// Rounding toward +infinity, flush-to-zero, and the invalid and
// divide-by-zero traps unmasked where the processor has traps, undone when
// it goes.
class HostileFpEnv {
public:
    HostileFpEnv() {
        std::fegetenv(&saved_);
        std::feclearexcept(FE_ALL_EXCEPT);
        std::fesetround(FE_UPWARD);
        set_flush_to_zero();
#if defined(_WIN32)
        unsigned int cw = 0;
        _controlfp_s(&cw, _MCW_EM & ~(_EM_INVALID | _EM_ZERODIVIDE), _MCW_EM);
#else
        feenableexcept(FE_INVALID | FE_DIVBYZERO);
#endif
    }
    ~HostileFpEnv() { std::fesetenv(&saved_); }
    HostileFpEnv(const HostileFpEnv&) = delete;
    HostileFpEnv& operator=(const HostileFpEnv&) = delete;

private:
    std::fenv_t saved_;
};

TEST(HostileCaller, FloatingPointEnvironmentIsIgnoredAndGivenBack) {
    for (std::size_t n : {1, 2, 3, 16, 17, 74, 100, 127, 256, 514, 1125}) {
        // Zeros (0/0 and atan2(0, 0) lie in wait) and denormals, which
        // flush-to-zero and denormals-are-zero would lose.
        std::vector<double> x = noise(n, 3);
        for (std::size_t j = 0; j < n; j += 3) x[j] = 0.0;
        for (std::size_t j = 1; j < n; j += 3) x[j] *= 1e-308;
        const std::vector<double> zeros(n, 0.0);
        for (const std::vector<double>* input :
             {static_cast<const std::vector<double>*>(&x), &zeros}) {
            for (std::int32_t type : {0, 1, 2}) {
                for (double rate : {0.0, 1000.0}) {
                    SCOPED_TRACE(testing::Message() << "n " << n << " type " << type << " rate "
                                                    << rate << (input == &x ? " noise" : " zeros"));
                    std::vector<double> want(2 * n), got(2 * n);
                    ASSERT_EQ(ComputeSpectrum(input->data(), static_cast<std::uint32_t>(n), 0, rate,
                                              type, want.data(), want.data() + n),
                              static_cast<std::int32_t>(n));
                    FpRegisters before{}, after{};
                    std::int32_t bins = 0;
                    {
                        HostileFpEnv env;
                        before = fp_registers();
                        bins = ComputeSpectrum(input->data(), static_cast<std::uint32_t>(n), 0,
                                               rate, type, got.data(), got.data() + n);
                        after = fp_registers();
                    }
                    EXPECT_EQ(bins, static_cast<std::int32_t>(n));
                    EXPECT_TRUE(before == after) << before << " -> " << after;
                    EXPECT_TRUE(same(got.data(), want.data(), 2 * n));
                }
            }
        }
    }
}
#endif

// Counts that are rejected, or that ask for more scratch than the address
// space has room for, with samples and outputs where any access faults.
struct Counts {
    std::uint32_t numberOfSamples;
    std::uint32_t numberOfSamplesRemoved;
};

// The samples of a call with these counts, reserved in full where the
// address space allows it, so that reading any one of them faults.
std::size_t reserved_bytes(const Counts& c) {
    const std::uint64_t all = std::uint64_t{c.numberOfSamples} * sizeof(double) + 1;
    return sizeof(void*) >= 8 ? static_cast<std::size_t>(all) : std::size_t{64} << 20;
}

std::int32_t call_unreadable(const Counts& c) {
    Reserved samples(reserved_bytes(c)), outputs(1 << 16);
    if (samples.base() == nullptr || outputs.base() == nullptr) return -2;
    double* out = reinterpret_cast<double*>(outputs.base());
    return ComputeSpectrum(reinterpret_cast<const double*>(samples.base()), c.numberOfSamples,
                           c.numberOfSamplesRemoved, 1000.0, 0, out, out + 1024);
}

TEST(HostileCaller, UnservableCountsAreRejectedWithoutTouchingAnyArray) {
    const Counts cases[] = {
        {0, 0},
        {5, 5},
        {3, 7},
        {0xffffffffu, 0xffffffffu},
        {0x80000000u, 0},            // nos = 2^31
        {0x80000001u, 1},            // nos = 2^31
        {0xffffffffu, 0},            // nos = 2^32 - 1
        {0xffffffffu, 0x7ffffffeu},  // nos = 2^31 + 1
#if defined(_WIN32) && !defined(_WIN64)
        // Scratch for these primes cannot be addressed or obtained in 32 bits.
        {(1u << 28) + 3, 0},
        {(1u << 29) + 11, 0},
        {0x7fffffffu, 0},
        {0x7fffffffu + 9u, 9},
#endif
    };
    for (const Counts& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numberOfSamples << " samples, "
                                        << c.numberOfSamplesRemoved << " removed");
        EXPECT_EQ(call_unreadable(c), -1);
    }
}

#if !defined(_WIN32)
// With the address space capped at what the process already uses, scratch
// cannot be had; the call must say so before reading any sample. Each count
// runs in a child, so the cap and any fault stay there.
TEST(HostileCaller, ScratchThatCannotBeHadIsReportedBeforeAnySampleIsRead) {
    // Primes, whose correlations need scratch beyond the outputs.
    const Counts cases[] = {
        {(1u << 28) + 3, 0},
        {(1u << 29) + 11, 0},
        {0x7fffffffu, 0},
        {0x7fffffffu + 9u, 9},
    };
    for (const Counts& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numberOfSamples << " samples, "
                                        << c.numberOfSamplesRemoved << " removed");
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            Reserved samples(reserved_bytes(c)), outputs(1 << 16);
            if (samples.base() == nullptr || outputs.base() == nullptr) _exit(2);
            unsigned long pages = 0;
            FILE* statm = std::fopen("/proc/self/statm", "r");
            if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) _exit(3);
            std::fclose(statm);
            const rlim_t cap = pages * static_cast<rlim_t>(Reserved::page()) + (rlim_t{64} << 20);
            const rlimit limit{cap, cap};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(4);
            // A user-mode emulator may keep the cap for itself, not its guest.
            // (volatile: the compiler may not fold the probe away.)
            void* volatile beyond = std::malloc(std::size_t{256} << 20);
            if (beyond != nullptr) _exit(5);
            double* out = reinterpret_cast<double*>(outputs.base());
            const std::int32_t r =
                ComputeSpectrum(reinterpret_cast<const double*>(samples.base()), c.numberOfSamples,
                                c.numberOfSamplesRemoved, 1000.0, 0, out, out + 1024);
            _exit(r == -1 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << "the call died of signal " << WTERMSIG(status)
                          << " (a sample or an output was touched)";
        } else if (WEXITSTATUS(status) == 5) {
            GTEST_SKIP() << "the address-space cap is not enforced here (an emulator?)";
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the call was served; 2-4: set-up failed";
        }
    }
}
#endif

}  // namespace
