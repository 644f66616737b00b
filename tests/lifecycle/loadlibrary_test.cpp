// The DLL seen from a host that loads it at run time: LoadLibrary runs the
// start-up, a failed start-up refuses the load, threads change nothing, and
// FreeLibrary runs the release once, at the last unload.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <vector>

#include "lifecycle_events.h"
#include "tarvex.h"

namespace {

using ComputeSpectrumFn = decltype(&ComputeSpectrum);

// Gives null when the export is missing, so callers assert on it first. The pointer is valid only
// while the DLL stays loaded.
ComputeSpectrumFn compute_spectrum(HMODULE lib) {
    // Through void (*)(), the one function pointer type that casts silently.
    return reinterpret_cast<ComputeSpectrumFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(lib, "ComputeSpectrum")));
}

// The counters belong to this program and outlast any DLL, so each test must start by clearing
// them.
class LoadLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { tarvex_test::reset_events(); }
};

// One call through the export and what it must give; bins lists
// (k, spectrum[k], frequency[k]).
struct Case {
    const char* name;
    // Passes a null pointer while the count still comes from samples, so that the null alone makes
    // the call invalid.
    bool nullSamples;
    std::vector<double> samples;
    // How many leading samples the call skips; an accepted call returns samples.size() minus this.
    uint32_t removed;
    double rate;
    int32_t type;
    int32_t result;
    std::vector<std::vector<double>> bins;
};

// A cosine of amplitude 3 with k whole cycles in n samples, so its energy falls only in bins k and
// n - k. For n = 16, k = 3 each has magnitude 3 * 16 / 2 = 24, which scales to 2 * 24 / 16 = 3.
std::vector<double> tone(int n, int k, double phase) {
    const double pi = std::acos(-1.0);
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = 3.0 * std::cos(2 * pi * k * i / n + phase);
    return x;
}

std::vector<double> after(std::vector<double> head, const std::vector<double>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Expected frequencies are k * rate / bins: 3 * 8 / 16 = 1.5 for the constant, 2 * -30 / 15 = -4
// for the negative rate. Bin 0 holds the magnitude of the mean, hence 2.0 for a constant -2. Real
// samples make bin 13 the conjugate of bin 3, so the sine has phases 90 and -90 there.
const Case kCases[] = {
    {"null samples", true, {1, 2, 3}, 0, 8.0, 0, -1, {}},
    {"all samples removed", false, {1, 2, 3}, 3, 8.0, 0, -1, {}},
    {"one sample left", false, {5, 6, -2.5}, 2, 8.0, 0, 1, {{0, 2.5, 0.0}}},
    {"constant",
     false,
     std::vector<double>(16, -2.0),
     0,
     8.0,
     0,
     16,
     {{0, 2.0, 0.0}, {3, 0.0, 1.5}}},
    {"cosine on bin 3",
     false,
     tone(16, 3, 0.0),
     0,
     16.0,
     0,
     16,
     {{3, 3.0, 3.0}, {13, 3.0, 13.0}, {4, 0.0, 4.0}}},
    {"sine phase",
     false,
     tone(16, 3, -std::acos(-1.0) / 2),
     0,
     16.0,
     1,
     16,
     {{3, -90.0, 3.0}, {13, 90.0, 13.0}}},
    {"removed samples are left out",
     false,
     after({50, -50, 9}, tone(16, 3, 0.0)),
     3,
     16.0,
     0,
     16,
     {{0, 0.0, 0.0}, {3, 3.0, 3.0}}},
    {"odd length, negative rate", false, tone(15, 2, 0.0), 0, -30.0, 0, 15, {{2, 3.0, -4.0}}},
    {"other type gives zeros", false, tone(16, 3, 0.0), 0, 16.0, 2, 16, {{3, 0.0, 3.0}}},
};

TEST_F(LoadLibraryTest, ShippedDllComputesThroughGetProcAddress) {
    HMODULE lib = LoadLibraryA("tarvex.dll");
    ASSERT_NE(lib, nullptr) << "error " << GetLastError();
    ComputeSpectrumFn fn = compute_spectrum(lib);
    ASSERT_NE(fn, nullptr);

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto n = static_cast<uint32_t>(c.samples.size());
        // One element more than the samples, all preset to 7.0, so that a write past the end or a
        // write by a rejected call shows.
        std::vector<double> s(n + 1, 7.0), f(n + 1, 7.0);
        EXPECT_EQ(fn(c.nullSamples ? nullptr : c.samples.data(), n, c.removed, c.rate, c.type,
                     s.data(), f.data()),
                  c.result);
        for (const auto& bin : c.bins) {
            const auto k = static_cast<size_t>(bin[0]);
            // Written as a comparison inside EXPECT_TRUE so that a NaN, which compares false,
            // fails the check.
            EXPECT_TRUE(std::fabs(s[k] - bin[1]) <= 1e-9) << "spectrum[" << k << "] = " << s[k];
            EXPECT_TRUE(std::fabs(f[k] - bin[2]) <= 1e-12) << "frequency[" << k << "] = " << f[k];
        }
        if (c.result < 0) {
            EXPECT_EQ(s, std::vector<double>(n + 1, 7.0));
        }
        // The first element after the bins: index 16 when 3 of 19 samples are removed, index 0
        // when the call is rejected.
        const size_t past = c.result < 0 ? 0 : static_cast<size_t>(c.result);
        EXPECT_EQ(s[past], 7.0) << "wrote past the last bin";
    }
    EXPECT_NE(FreeLibrary(lib), 0);
}

TEST_F(LoadLibraryTest, FailedStartupRefusesTheLoad) {
    // Clears the thread's last error, so that the code read below cannot be left over from an
    // earlier call.
    SetLastError(0);
    HMODULE lib = LoadLibraryA(TARVEX_FAILING_STARTUP_DLL);
    EXPECT_EQ(lib, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // GetModuleHandleA looks the module up without loading it or raising its reference count.
    EXPECT_EQ(GetModuleHandleA(TARVEX_FAILING_STARTUP_DLL), nullptr) << "left in the process";
    EXPECT_EQ(tarvex_test::events().starts, 1);
    EXPECT_EQ(tarvex_test::events().stops, 0) << "released what never started";
    // Reached with a handle only when the checks above have failed; unloading then keeps the DLL
    // out of later tests.
    if (lib != nullptr) FreeLibrary(lib);
}

// Runs on a bare thread and on the test's own, reporting through its return value: 0 when eight
// ones give 8 bins with 1.0 in bin 0, otherwise 1.
DWORD WINAPI call_once(LPVOID arg) {
    auto fn = reinterpret_cast<ComputeSpectrumFn>(arg);
    std::vector<double> x(8, 1.0), s(8), f(8);
    return fn(x.data(), 8, 0, 8.0, 0, s.data(), f.data()) == 8 && s[0] == 1.0 ? 0 : 1;
}

TEST_F(LoadLibraryTest, ThreadsStartingAndEndingChangeNothing) {
    HMODULE lib = LoadLibraryA(TARVEX_COUNTING_STARTUP_DLL);
    ASSERT_NE(lib, nullptr) << "error " << GetLastError();
    ComputeSpectrumFn fn = compute_spectrum(lib);
    ASSERT_NE(fn, nullptr);

    // Each thread ends before the next begins, so the DLL sees four separate thread starts and
    // exits while it stays loaded.
    for (int round = 0; round < 4; ++round) {
        HANDLE thread =
            CreateThread(nullptr, 0, call_once, reinterpret_cast<LPVOID>(fn), 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        // Neither of call_once's results, so an exit code that was never stored cannot pass for
        // success.
        DWORD code = 99;
        EXPECT_NE(GetExitCodeThread(thread, &code), 0);
        EXPECT_EQ(code, 0u);
        CloseHandle(thread);
    }
    // Calls once more from the test's thread, to show that the ended threads took nothing down
    // with them.
    EXPECT_EQ(call_once(reinterpret_cast<LPVOID>(fn)), 0u);
    EXPECT_EQ(tarvex_test::events().starts, 1);
    EXPECT_EQ(tarvex_test::events().stops, 0);
    EXPECT_NE(FreeLibrary(lib), 0);
}

TEST_F(LoadLibraryTest, ReleaseRunsOnceAtTheLastFreeLibrary) {
    HMODULE first = LoadLibraryA(TARVEX_COUNTING_STARTUP_DLL);
    ASSERT_NE(first, nullptr) << "error " << GetLastError();
    // The second load returns the same module and adds a reference without another start-up, so
    // only the second FreeLibrary below unloads it.
    HMODULE second = LoadLibraryA(TARVEX_COUNTING_STARTUP_DLL);
    ASSERT_EQ(second, first);
    EXPECT_EQ(tarvex_test::events().starts, 1);

    EXPECT_NE(FreeLibrary(second), 0);
    EXPECT_EQ(tarvex_test::events().stops, 0);
    EXPECT_NE(FreeLibrary(first), 0);
    EXPECT_EQ(tarvex_test::events().stops, 1);
    // A lookup, not another LoadLibraryA, which would load the DLL afresh and raise the start
    // count checked next.
    EXPECT_EQ(GetModuleHandleA(TARVEX_COUNTING_STARTUP_DLL), nullptr) << "still loaded";
    EXPECT_EQ(tarvex_test::events().starts, 1);
}

}  // namespace
