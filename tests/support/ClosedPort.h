#pragma once
// A port on 127.0.0.1 where nothing listens, for "connection refused". The port stays bound
// (without listening) for the rest of the process: a port that is only bound once and closed
// again can meanwhile become another test's server, or the source port of an outgoing
// connection that then reaches itself, and the refusal would be gone.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

class ClosedPort {
  public:
    ClosedPort() = delete;

    // A fresh such port on each call.
    static int take() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            if (fd >= 0) ::close(fd);
            return 1;  // tcpmux: nothing of ours listens there either
        }
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        static std::mutex mutex;
        static std::vector<int> held;  // closed when the process ends
        std::lock_guard<std::mutex> lock(mutex);
        held.push_back(fd);
        return ntohs(a.sin_port);
    }

    // http://127.0.0.1:<a fresh closed port>/
    static std::string base() { return "http://127.0.0.1:" + std::to_string(take()) + "/"; }
};
