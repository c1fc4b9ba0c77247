// The show's frames handed to a second thread, which turns them into the encoder's input and writes them to its pipe.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/types.h"

namespace render {

// While the show draws the next frame, the writer's thread converts the last
// one and waits on the encoder's pipe, so that the renderer and the encoder
// keep both processor cores busy. Frames queue in a few fixed slots, made
// when the writer starts: adding a frame copies it, and waits only while
// every slot is full.
class FrameWriter {
public:
    // Turns a frame into the bytes to write; runs on the writer's thread and
    // returns memory that stays valid until its next call.
    using Convert = std::function<std::pair<const void*, size_t>(const Pixel* frame)>;

    FrameWriter() = default;
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;
    ~FrameWriter() { Abandon(); }

    // Starts the thread, writing to the file descriptor output frames of
    // framePixels pixels. The thread takes no signals: they reach the thread
    // that started it.
    void Start(int output, size_t framePixels, Convert convert);

    // Queues a copy of the frame. False, with the errno of the failed write,
    // once writing has failed.
    bool Add(const Pixel* frame, int& error);

    // Writes what is queued and ends the thread. False, with the errno, when a write failed.
    bool Finish(int& error);

    // Ends the thread without writing what is queued; it stops at once unless
    // it is in a write, which the reader's end or its death ends. Safe to
    // call when nothing was started.
    void Abandon();

    bool Running() const { return thread_.joinable(); }

private:
    void Run();
    bool WriteAll(const void* data, size_t bytes);

    int output_ = -1;
    size_t framePixels_ = 0;
    Convert convert_;
    std::vector<std::vector<Pixel>> slots_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t added_ = 0;    // frames queued so far
    uint64_t written_ = 0;  // frames written so far
    bool finishing_ = false;
    bool abandoned_ = false;
    int error_ = 0;  // errno of the write that failed
};

}  // namespace render
