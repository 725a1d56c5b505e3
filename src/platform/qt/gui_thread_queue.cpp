#include "platform/qt/gui_thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace nelvo {

GuiThreadQueue::GuiThreadQueue() {
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    notifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

GuiThreadQueue::~GuiThreadQueue() {
    delete notifier_;
    ::close(wakeFd_);
}

void GuiThreadQueue::post(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }
    // The counter only wakes the loop; a full counter (never reached) or an
    // interrupted write still leaves the loop woken by an earlier one.
    const uint64_t one = 1;
    ssize_t written;
    do {
        written = ::write(wakeFd_, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}

void GuiThreadQueue::drain() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(wakeFd_, &count, sizeof count);
    // Calls posted while these run wake the loop again and wait for the next
    // round. They are taken one at a time: a call that opens a nested loop (a
    // menu, a dialog) drains the queue from inside it, and the calls behind it
    // must then run there, in their order, not after it ends.
    size_t budget = 0;
    {
        std::lock_guard lock(mutex_);
        budget = pending_.size();
    }
    for (; budget > 0; --budget) {
        std::function<void()> fn;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            fn = std::move(pending_.front());
            pending_.pop_front();
        }
        fn();
    }
}

}  // namespace nelvo
