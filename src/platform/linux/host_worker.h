#pragma once
// One thread that runs the host's device switches and power settings in the
// order they were asked for, so that the thread asking (the window's) never
// waits for a service on the bus or a child program.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace nelvo {

class HostWorker {
public:
    HostWorker();
    // Stops without waiting for the queue (stop(0)).
    ~HostWorker();
    HostWorker(const HostWorker&) = delete;
    HostWorker& operator=(const HostWorker&) = delete;

    // Queues `task` behind every earlier one and returns at once; false (the
    // task dropped) once stop() has begun.
    bool post(std::function<void()> task);
    // Waits until everything posted so far has run, at most `limit`; true
    // when it all ran.
    bool drain(std::chrono::milliseconds limit);
    // Waits at most `limit` for the queue to run dry, drops what is left,
    // and ends the thread once the task it runs is over (a call on the bus
    // or a child program ends by its own time limit). Returns how many tasks
    // were dropped. Later calls do nothing.
    std::size_t stop(std::chrono::milliseconds limit);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace nelvo
