// A baseline for round trips: one message each way over a Unix socket pair,
// echoed by a thread.
#pragma once

#include <cstdlib>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

struct PingPong {
    int fd[2];
    std::thread echo;
    explicit PingPong(int type = SOCK_STREAM)
    {
        if (socketpair(AF_UNIX, type, 0, fd) != 0)
            std::abort();
        echo = std::thread([this] {
            char b[64];
            while (true) {
                ssize_t n = read(fd[1], b, sizeof b);
                if (n <= 0 || write(fd[1], b, static_cast<size_t>(n)) != n)
                    return;
            }
        });
    }
    ~PingPong()
    {
        shutdown(fd[0], SHUT_RDWR);
        echo.join();
        close(fd[0]);
        close(fd[1]);
    }
    void once()
    {
        char b[32] = {1};
        if (write(fd[0], b, sizeof b) != sizeof b || read(fd[0], b, sizeof b) <= 0)
            std::abort();
    }
};
