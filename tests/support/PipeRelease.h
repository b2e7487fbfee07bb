#pragma once
// A guard for tests that hand named pipes to code that must refuse them
// before it opens them. Should an open block on one all the same, the guard
// opens the pipe's writing end once the deadline has passed (without
// blocking: that succeeds only while a reader waits) and closes it again,
// so that the blocked open returns, reads the end of the pipe, and the test
// fails on what it then sees instead of hanging. It keeps doing so until it
// goes away.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kbtest {

class TPipeRelease {
public:
    explicit TPipeRelease(std::vector<std::string> pipes, std::chrono::seconds deadline = std::chrono::seconds(60))
        : m_Pipes(std::move(pipes)), m_Thread([this, deadline] { Watch(deadline); })
    {
    }
    ~TPipeRelease()
    {
        {
            const std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }
    TPipeRelease(const TPipeRelease&) = delete;
    TPipeRelease& operator=(const TPipeRelease&) = delete;

    // Some open had blocked on a pipe and was let go.
    bool Released() const { return m_Released; }

private:
    void Watch(std::chrono::seconds deadline)
    {
        std::unique_lock lock(m_Mutex);
        if (m_Wake.wait_for(lock, deadline, [this] { return m_Stop; }))
            return;
        while (!m_Wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_Stop; })) {
            for (const std::string& pipe : m_Pipes) {
                const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    close(fd);
                    m_Released = true;
                }
            }
        }
    }

    std::vector<std::string> m_Pipes;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::atomic<bool> m_Released{false};
    std::thread m_Thread;
};

} // namespace kbtest
