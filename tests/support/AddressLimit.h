#pragma once
// For a forked child only: its address space cut to what it uses now plus `room`, so that an
// allocation the code should never ask for fails (std::bad_alloc) instead of taking the
// machine's memory. The sanitizers reserve address space a limit would take away: under them
// KB_NO_ADDRESS_LIMIT is defined and tests skip.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KB_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KB_NO_ADDRESS_LIMIT 1
#endif
#endif

inline void capAddressSpace(rlim_t room) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t now = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
    const rlimit cap{now + room, now + room};
    ::setrlimit(RLIMIT_AS, &cap);
}
