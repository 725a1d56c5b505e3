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
    wake();
}

void GuiThreadQueue::wake() {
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
    // One call per round of the event loop, the loop woken again while calls
    // wait: a call that opens a nested loop (a menu, a dialog) leaves the calls
    // behind it to that loop, in their order, and a loop told to end ends
    // before the next call, which the loop outside it then runs.
    std::function<void()> fn;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        fn = std::move(pending_.front());
        pending_.pop_front();
        more = !pending_.empty();
    }
    if (more) wake();
    fn();
}

}  // namespace nelvo
