// Reading ahead: a document's text read and cut into chunks on a thread of
// its own while the collection takes the chunks cut before, in the order
// they were cut. The reading thread does nothing the collection would see
// before its turn: it prints nothing, ends nothing, and touches only the
// document's input and its own chunks, which the collection takes over
// chunk by chunk. A chunk it cannot fill (no memory) ends the reading, and
// the collection meets the fault when it takes that chunk; without a thread
// nothing is read ahead and the collection reads everything itself.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlex {

// Whether reading ahead can pay: the process may run on more than one
// processor.
bool rd_mayReadAhead();

// Ends the reading thread now running, if any, before the process ends on
// its fatal path: the thread must not read on while the program's state is
// torn down.
void rd_stopReadingAhead();

// The thread and its ring of chunk slots, whatever the chunks hold.
class AheadThread {
  public:
    AheadThread(const AheadThread&) = delete;
    AheadThread& operator=(const AheadThread&) = delete;

  protected:
    // Fills slot `slot`: false once it filled the last.
    using Fill = std::function<bool(int slot)>;

    explicit AheadThread(int slots);
    ~AheadThread(); // stop() must have been called

    void start(Fill fill);
    // The slot filled next in order, or -1 when the last was taken; the
    // reading thread's fault is thrown here, in the collection's turn.
    int take();
    // Hands the slot taken back to be filled again.
    void give();
    // Stops the thread once it is done with the slot it fills, and waits
    // for it. The chunks then belong to the collection.
    void stop();

  private:
    friend void rd_stopReadingAhead();
    void run();

    Fill fill_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> full_; // the slots filled and not yet given back
    int taken_ = 0;          // the slot the collection takes next
    bool finished_ = false;  // the last chunk is filled
    bool stopping_ = false;
    std::exception_ptr fault_; // what ended the filling, not yet thrown
    std::thread thread_;
};

// A reading thread over `Chunk`s: `fill(chunk)` fills one, false once it
// filled the last.
template <class Chunk> class ReadAhead final : private AheadThread {
  public:
    static constexpr int SLOTS = 3;

    explicit ReadAhead(std::function<bool(Chunk&)> fill) : AheadThread(SLOTS) {
        start([this, fill = std::move(fill)](int slot) { return fill(chunks_[slot]); });
    }
    ~ReadAhead() { stop(); }

    // The next chunk, the one taken before given back; null after the last.
    Chunk* next() {
        if (holding_) give();
        const int slot = take();
        holding_ = slot >= 0;
        return holding_ ? &chunks_[slot] : nullptr;
    }
    using AheadThread::stop;

  private:
    Chunk chunks_[SLOTS];
    bool holding_ = false;
};

} // namespace vorlex
