// The show's frames handed to a second thread, which turns them into the encoder's input and writes them to its pipe.
#include "render/frame_writer.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace render {

namespace {
// Enough to ride out the encoder's uneven pace; each slot holds one show frame.
constexpr size_t kSlots = 4;
}  // namespace

void FrameWriter::Start(int output, size_t framePixels, Convert convert) {
    Abandon();
    output_ = output;
    framePixels_ = framePixels;
    convert_ = std::move(convert);
    slots_.assign(kSlots, std::vector<Pixel>(framePixels));
    added_ = written_ = 0;
    finishing_ = abandoned_ = false;
    error_ = 0;
    // Signals go to the renderer's own thread, where its handlers clean up.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    thread_ = std::thread(&FrameWriter::Run, this);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool FrameWriter::Add(const Pixel* frame, int& error) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return error_ != 0 || added_ - written_ < slots_.size(); });
    if (error_ != 0) {
        error = error_;
        return false;
    }
    std::vector<Pixel>& slot = slots_[added_ % slots_.size()];
    lock.unlock();
    // The writer only reads slots below added_, so this one is the adder's alone.
    std::memcpy(slot.data(), frame, framePixels_ * sizeof(Pixel));
    lock.lock();
    ++added_;
    changed_.notify_all();
    return true;
}

bool FrameWriter::Finish(int& error) {
    if (!thread_.joinable()) return true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    thread_.join();
    error = error_;
    return error_ == 0;
}

void FrameWriter::Abandon() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        abandoned_ = true;
        changed_.notify_all();
    }
    thread_.join();
}

void FrameWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return abandoned_ || finishing_ || added_ > written_; });
        if (abandoned_ || added_ == written_) return;  // abandoned, or finished with nothing left
        const std::vector<Pixel>& slot = slots_[written_ % slots_.size()];
        lock.unlock();
        auto [data, bytes] = convert_(slot.data());
        bool written = WriteAll(data, bytes);
        int error = errno;
        lock.lock();
        if (!written) {
            error_ = error != 0 ? error : EIO;
            changed_.notify_all();
            return;
        }
        ++written_;
        changed_.notify_all();
    }
}

bool FrameWriter::WriteAll(const void* data, size_t bytes) {
    auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        ssize_t done = write(output_, p, bytes);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        bytes -= size_t(done);
    }
    return true;
}

}  // namespace render
