#pragma once
// For a forked child only: a descriptor limit of 64, and every free descriptor under it taken,
// so the next open fails with EMFILE as in a process that ran out of them.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

inline void takeEveryFreeDescriptor() {
    const rlimit r{64, 64};
    ::setrlimit(RLIMIT_NOFILE, &r);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
}
