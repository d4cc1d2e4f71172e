#include "index/rd_ahead.h"

#include <atomic>
#include <exception>
#include <utility>

#include <sched.h>

namespace vorlex {

namespace {

// The thread now reading ahead; only the collection's thread starts and
// stops one.
std::atomic<AheadThread*> running{nullptr};

} // namespace

bool rd_mayReadAhead() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return false;
    return CPU_COUNT(&set) > 1;
}

void rd_stopReadingAhead() {
    if (AheadThread* thread = running.load()) thread->stop();
}

AheadThread::AheadThread(int slots) : full_(static_cast<size_t>(slots), 0) {}

AheadThread::~AheadThread() = default;

void AheadThread::start(Fill fill) {
    fill_ = std::move(fill);
    // Without a thread (none could be had) nothing is read ahead: the
    // collection reads everything itself.
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        finished_ = true;
        return;
    }
    running.store(this);
}

void AheadThread::run() {
    const int slots = static_cast<int>(full_.size());
    for (int slot = 0;; slot = (slot + 1) % slots) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !full_[slot]; });
            if (stopping_) break;
        }
        // The slot is the thread's alone until it is marked full. A fault
        // (memory, as the fills report none) leaves the slot unfilled and
        // goes to the collection when it comes to that slot, as it would
        // have met it reading in turn: a fill stopped half-way is not one
        // the document can be read on from.
        bool more = false;
        try {
            more = fill_(slot);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            fault_ = std::current_exception();
            break;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        full_[slot] = 1;
        changed_.notify_all();
        if (!more) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    changed_.notify_all();
}

int AheadThread::take() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return full_[taken_] || finished_; });
    if (full_[taken_]) return taken_;
    if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
    return -1;
}

void AheadThread::give() {
    std::lock_guard<std::mutex> lock(mutex_);
    full_[taken_] = 0;
    taken_ = (taken_ + 1) % static_cast<int>(full_.size());
    changed_.notify_all();
}

void AheadThread::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
    running.store(nullptr);
}

} // namespace vorlex
