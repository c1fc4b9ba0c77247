// The video export's writer thread: frames reach the pipe converted, whole and in order; a reader that goes away ends
// it with EPIPE, also while it waits in a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "render/frame_writer.h"

namespace {

constexpr size_t kPixels = 5000;

std::vector<Pixel> FrameNumbered(uint32_t n) {
    std::vector<Pixel> frame(kPixels);
    for (size_t i = 0; i < kPixels; ++i) frame[i] = n * 100003u + uint32_t(i);
    return frame;
}

// What the writer sends for a frame: every pixel plus one, so the conversion shows.
render::FrameWriter::Convert PlusOne() {
    auto converted = std::make_shared<std::vector<Pixel>>(kPixels);
    return [converted](const Pixel* frame) {
        for (size_t i = 0; i < kPixels; ++i) (*converted)[i] = frame[i] + 1;
        return std::pair<const void*, size_t>{converted->data(), kPixels * sizeof(Pixel)};
    };
}

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
};

TEST(FrameWriter, FramesArriveConvertedWholeAndInOrder) {
    Pipe pipe;
    std::string received;
    std::thread reader([&] {
        char block[65536];
        ssize_t got;
        while ((got = ::read(pipe.read, block, sizeof block)) > 0) received.append(block, size_t(got));
    });
    render::FrameWriter writer;
    writer.Start(pipe.write, kPixels, PlusOne());
    constexpr uint32_t kFrames = 40;
    for (uint32_t n = 0; n < kFrames; ++n) {
        int error = 0;
        std::vector<Pixel> frame = FrameNumbered(n);
        ASSERT_TRUE(writer.Add(frame.data(), error)) << n;
        // The frame is copied: the caller may draw the next one into the same memory at once.
        std::fill(frame.begin(), frame.end(), 0);
    }
    int error = -1;
    EXPECT_TRUE(writer.Finish(error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(writer.Running());
    close(pipe.write);
    pipe.write = -1;
    reader.join();
    ASSERT_EQ(received.size(), kFrames * kPixels * sizeof(Pixel));
    for (uint32_t n = 0; n < kFrames; ++n) {
        std::vector<Pixel> expected = FrameNumbered(n);
        for (Pixel& p : expected) ++p;
        ASSERT_EQ(std::memcmp(received.data() + n * kPixels * sizeof(Pixel), expected.data(), kPixels * sizeof(Pixel)),
                  0)
            << "frame " << n;
    }
}

// The reader gone before or while the writer waits in a write on a full
// pipe: the next Add or Finish says EPIPE, and Abandon never hangs.
TEST(FrameWriter, ReaderGoneEndsItWithBrokenPipe) {
    for (bool finish : {true, false}) {
        Pipe pipe;
        render::FrameWriter writer;
        writer.Start(pipe.write, kPixels, PlusOne());
        // A pipe holds 64 KiB by default: a few frames fill it and the writer waits in write.
        std::vector<Pixel> frame = FrameNumbered(1);
        int error = 0;
        for (int n = 0; n < 6; ++n) ASSERT_TRUE(writer.Add(frame.data(), error)) << n;
        close(pipe.read);
        pipe.read = -1;
        if (finish) {
            EXPECT_FALSE(writer.Finish(error));
            EXPECT_EQ(error, EPIPE);
            error = 0;
            EXPECT_FALSE(writer.Add(frame.data(), error));
            EXPECT_EQ(error, EPIPE);
        } else {
            writer.Abandon();
        }
        EXPECT_FALSE(writer.Running());
    }
}

// Abandoned with a frame queued and a live reader: the thread ends, and a second Abandon is harmless.
TEST(FrameWriter, AbandonEndsTheThread) {
    Pipe pipe;
    render::FrameWriter writer;
    writer.Start(pipe.write, kPixels, PlusOne());
    std::vector<Pixel> frame = FrameNumbered(2);
    int error = 0;
    ASSERT_TRUE(writer.Add(frame.data(), error));
    writer.Abandon();
    EXPECT_FALSE(writer.Running());
    writer.Abandon();  // twice is fine
}

}  // namespace
