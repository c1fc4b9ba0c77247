// The show as a video file: frames piped to ffmpeg as they are drawn, the sound placed where the show played it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

namespace render {

struct VideoSettings {
    std::string path;  // where the finished video goes
    int32_t framesPerSecond = 60;
    int32_t scale = 1;  // whole-number enlargement, nearest neighbour
    // 1080, 1440 or 2160: a 16:9 picture of that height with the show
    // enlarged by the largest whole factor that fits, centred on black
    // (scale is then 1). 0: the picture is the show's, scale times.
    int32_t sizeLines = 0;
    // FFV1 pictures in the show's own RGB and FLAC sound, in Matroska: every
    // frame and sample as the show made it.
    bool lossless = false;
    // The show's frame the video starts with; its sound starts where that
    // frame begins, sample floor(firstFrame x 44100 / framesPerSecond).
    int64_t firstFrame = 0;
};

// The sizes --size takes, by name ("1080p"): the picture's height, 0 for another name.
int32_t SizeLinesByName(const std::string& name);

// A chapter of the video: its title and the show's frame it starts at.
struct Chapter {
    std::string title;
    int64_t frame;
};
// The chapters of a video of frames [firstFrame, endFrame) at framesPerSecond:
// each part it shows, from the first frame that shows it (the moment the
// player's keys jump to, rounded up to a frame), the opening from frame 0
// (the frame or two of black before its first). The part playing at the
// video's first frame starts there, so the chapters follow each other from
// the video's start, as MP4's chapter track has them.
std::vector<Chapter> ChaptersOf(int64_t firstFrame, int64_t endFrame, int32_t framesPerSecond);

// Containers the export writes, by the output's file name extension (none: MP4).
// Empty for an extension it does not write.
std::string ContainerForPath(const std::string& path);

// Checks that the output can be written (a missing name or a regular file;
// its temporary file beside it is created now and renamed over it only when
// the video is complete) and starts the encoder. False with a message for
// the user.
bool StartVideo(const VideoSettings& settings, std::string& problem);

// One frame of 640 x 480 show pixels, in order from the first. It is copied,
// converted and written on a second thread. False when the encoder has failed.
bool AddVideoFrame(const Pixel* screen, std::string& problem);

// A block of 44100 Hz S16LE stereo PCM that starts playing at byte position
// playPosition of the show's sound (176400 bytes per second from the start);
// the stretches no block covers are silence, and what plays before the
// video's first frame is left out.
bool AddVideoSound(const void* data, uint32_t bytes, uint64_t playPosition, std::string& problem);

// The video ends before the show's frame endFrame: the sound is cut or padded
// to where that frame begins, muxed with the pictures and the chapters, and
// the video takes its final name.
bool FinishVideo(int64_t endFrame, std::string& problem);

// Stops the encoder and removes every temporary file; nothing is left at the
// output path. Safe to call more than once.
void AbortVideo();

// The part of AbortVideo a signal handler may do: stops the encoder and
// removes the temporary folder. The output's own temporary file is removed
// with every other one by toolkit::RemoveTemporaryOutputs.
void StopVideoWork();

// Whether a video was started and neither finished nor abandoned.
bool VideoInProgress();

}  // namespace render
