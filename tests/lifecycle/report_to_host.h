// For the test-only start-up seams: tells the program that loaded the library
// that its start-up or release ran, so that the count survives the unload.
// The program opts in by exporting
//   extern "C" void tarvex_test_lifecycle(const char* event);
// a program that does not is told nothing.
#ifndef TARVEX_TEST_REPORT_TO_HOST_H
#define TARVEX_TEST_REPORT_TO_HOST_H

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tarvex_test {

inline void report_to_host(const char* event) noexcept {
    using Hook = void (*)(const char*);
#if defined(_WIN32)
    // Through void (*)(), the one function pointer type that casts silently.
    auto hook = reinterpret_cast<Hook>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(nullptr), "tarvex_test_lifecycle")));
#else
    auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "tarvex_test_lifecycle"));
#endif
    if (hook != nullptr) hook(event);
}

}  // namespace tarvex_test

#endif
