// The show as a video file: frames piped to ffmpeg as they are drawn, the sound placed where the show played it.
//
// Two encoder runs keep the pipes simple: while the show runs, ffmpeg reads
// raw pictures from one pipe and encodes them into a private temporary
// folder, and the sound goes into a WAV file there, each block written at the
// place where the show's stream played it (pwrite at its play position, so
// gaps read back as silence). When the show is over, a second ffmpeg run
// copies the pictures, encodes the sound and adds the chapters, into the
// output's container, written as an OutputFile: under a temporary name beside
// the target, renamed over it only when complete. What ffmpeg says goes into
// a memory file, so its reason reaches the user even when the temporary
// folder is full. Only the renderer writes to a pipe and only ffmpeg reads
// it, so neither can wait on the other.
//
// The pictures reach ffmpeg as the encoder takes them: planar 4:2:0, already
// enlarged and placed (1.5 bytes a pixel, converted by our own kernel on the
// writer's thread), or for the lossless master the show's own pixels.
#include "render/video_export.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "audio/sound_service.h"
#include "common/output_file.h"
#include "core/byte_order.h"
#include "core/screen.h"
#include "fx/yuv420.h"
#include "parts/runtime.h"
#include "render/child_process.h"
#include "render/frame_writer.h"
#include "show/seek.h"

namespace render {

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kWavHeaderBytes = 44;
constexpr int64_t kSampleRate = audio::kStreamRate;
constexpr int64_t kBytesPerSampleFrame = audio::kBytesPerSampleFrame;
constexpr size_t kFramePixels = size_t(core::kShowWidth) * core::kShowHeight;

VideoSettings current;
std::string container;

// The encoder's picture: its size, where the show sits in it, its colours.
struct Geometry {
    int32_t width = core::kShowWidth;
    int32_t height = core::kShowHeight;
    fx::Placement placement;
    // BT.601 for standard-definition pictures, BT.709 from 720 lines up, as
    // players assume for untagged video of those sizes (the streams are tagged too).
    bool highDefinition = false;
};
Geometry geometry;

// The writer thread's: the converted picture and the conversion's scratch.
FrameWriter writer;
std::vector<uint8_t> pictureBytes;
std::vector<Pixel> conversionScratch;

// Fixed buffers, so that AbortVideo can use them from a signal handler.
char tempFolder[PATH_MAX];
char picturePath[PATH_MAX];
char soundPath[PATH_MAX];
char chaptersPath[PATH_MAX];

toolkit::OutputFile output;
ChildProcess encoder;
int encoderLog = -1;  // memory file holding what ffmpeg printed
std::atomic<pid_t> encoderPid{-1};
std::atomic<int> soundFile{-1};
std::atomic<bool> inProgress{false};

bool CopyPath(char (&target)[PATH_MAX], const std::string& path) {
    if (path.size() >= PATH_MAX) return false;
    std::memcpy(target, path.c_str(), path.size() + 1);
    return true;
}

// The canonical 44-byte header of a 44100 Hz 16-bit stereo PCM WAV file.
void MakeWavHeader(uint8_t (&header)[kWavHeaderBytes], uint32_t dataBytes) {
    std::memcpy(header, "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x10\0data\0\0\0\0", 44);
    core::PutLittleEndian32(header + 4, 36 + dataBytes);
    core::PutLittleEndian32(header + 24, uint32_t(kSampleRate));
    core::PutLittleEndian32(header + 28, uint32_t(kSampleRate * kBytesPerSampleFrame));
    core::PutLittleEndian32(header + 40, dataBytes);
}

bool WriteAll(int fd, const void* data, size_t bytes, off_t at = -1) {
    auto* p = static_cast<const uint8_t*>(data);
    while (bytes > 0) {
        ssize_t done = at < 0 ? write(fd, p, bytes) : pwrite(fd, p, bytes, at);
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += done;
        bytes -= size_t(done);
        if (at >= 0) at += done;
    }
    return true;
}

// What ffmpeg said, for the user: its log, at most the last few lines.
std::string EncoderLog() {
    std::string log;
    char block[4096];
    ssize_t got;
    for (off_t at = 0; (got = pread(encoderLog, block, sizeof block, at)) > 0; at += got) {
        log.append(block, size_t(got));
    }
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    constexpr size_t kKeep = 2000;
    if (log.size() > kKeep) log = "..." + log.substr(log.size() - kKeep);
    return log;
}

std::string EncoderFailed(int status) {
    std::string problem = "the encoder (ffmpeg) failed";
    if (status >= 0) problem += " with status " + std::to_string(status);
    std::string log = EncoderLog();
    if (!log.empty()) problem += ":\n" + log;
    return problem;
}

bool Start(const std::vector<std::string>& argv, bool withInput, std::string& problem) {
    int failure = StartChild(argv, withInput, encoderLog, encoder);
    if (failure == ENOENT) {
        problem = "ffmpeg is not installed; it comes with Debian's package ffmpeg (apt-get install ffmpeg)";
        return false;
    }
    if (failure != 0) {
        problem = std::string("cannot start ffmpeg: ") + std::strerror(failure);
        return false;
    }
    encoderPid = encoder.pid;
    return true;
}

int Wait() {
    int status = WaitChild(encoder);
    encoderPid = -1;
    return status;
}

Geometry GeometryOf(const VideoSettings& settings) {
    Geometry g;
    int32_t k = settings.scale;
    if (settings.sizeLines > 0) {
        g.height = settings.sizeLines;
        g.width = settings.sizeLines / 9 * 16;
        k = std::min(g.width / core::kShowWidth, g.height / core::kShowHeight);
    } else {
        g.width = core::kShowWidth * k;
        g.height = core::kShowHeight * k;
    }
    // Centred, on even pixels: a chroma sample never straddles the edge.
    g.placement = {k, (g.width - core::kShowWidth * k) / 4 * 2, (g.height - core::kShowHeight * k) / 4 * 2};
    g.highDefinition = g.height >= 720;
    return g;
}

std::string VideoSizeArgument() { return std::to_string(geometry.width) + "x" + std::to_string(geometry.height); }

// The picture run's encoder, chosen by measuring on the whole show (time, size
// and luma SSIM against the drawn frames; bench/video_export.sh). At the show's
// size: x264's "superfast" with the 8 x 8 inter partitions at crf 19.5, which
// keeps the mean luma SSIM above 0.99 in under half the bytes of "ultrafast"
// for about twice its processor time ("superfast" alone takes 4 % more bytes
// for the same SSIM; "veryfast" and macroblock-tree coding lose SSIM at equal
// size). Enlarged pictures, where the encoder's time grows with the
// area, take "ultrafast" at crf 20: enlarged square pixels hide its coarser choices.
std::vector<std::string> PictureEncoderArguments() {
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel",
                                     "error",  "-y",           "-f",       "rawvideo"};
    if (current.lossless) {
        argv.insert(argv.end(), {"-pix_fmt", "bgr0", "-video_size", VideoSizeArgument(), "-framerate",
                                 std::to_string(current.framesPerSecond), "-i", "pipe:0"});
        // FFV1 version 3 in the show's own RGB, every frame a key frame with
        // checksummed slices, which the encoder codes on both cores.
        argv.insert(argv.end(), {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "4", "-slicecrc", "1", "-pix_fmt",
                                 "bgr0", "-f", "matroska", picturePath});
        return argv;
    }
    const char* colours = geometry.highDefinition ? "bt709" : "smpte170m";
    argv.insert(argv.end(), {"-pix_fmt", "yuv420p", "-video_size", VideoSizeArgument(), "-framerate",
                             std::to_string(current.framesPerSecond), "-i", "pipe:0"});
    if (geometry.placement.factor == 1) {
        argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "19.5", "-x264-params",
                                 "partitions=i4x4,i8x8,p8x8,b8x8"});
    } else {
        argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-crf", "20"});
    }
    // Each chroma sample is the mean of the 2 x 2 pixels it covers: centred among them.
    argv.insert(argv.end(),
                {"-color_range", "tv", "-colorspace", colours, "-color_primaries", colours, "-color_trc", colours,
                 "-chroma_sample_location", "center", "-pix_fmt", "yuv420p", "-f", "mp4", picturePath});
    return argv;
}

std::vector<std::string> MuxArguments() {
    std::vector<std::string> argv = {
        "ffmpeg", "-hide_banner",  "-nostats", "-nostdin",   "-loglevel", "error",      "-y",   "-i",    picturePath,
        "-i",     soundPath,       "-f",       "ffmetadata", "-i",        chaptersPath, "-map", "0:v:0", "-map",
        "1:a:0",  "-map_chapters", "2",        "-c:v",       "copy"};
    if (current.lossless) {
        argv.insert(argv.end(), {"-c:a", "flac"});
    } else {
        // Video sites encode the sound again: the large sizes give them more to start from, with
        // the encoder's best coder. Otherwise its fast one, which takes half the time at 192 kbit/s
        // (the mux runs after the show, so its time adds to the export's).
        if (current.sizeLines > 0) {
            argv.insert(argv.end(), {"-c:a", "aac", "-b:a", "320k"});
        } else {
            argv.insert(argv.end(), {"-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k"});
        }
    }
    if (container != "matroska") argv.insert(argv.end(), {"-movflags", "+faststart"});
    argv.insert(argv.end(), {"-f", container, output.TemporaryPath()});
    return argv;
}

// The chapters as an ffmetadata file, in frames of the video from its first.
std::string ChapterFile(int64_t endFrame) {
    std::string text = ";FFMETADATA1\n";
    std::vector<Chapter> chapters = ChaptersOf(current.firstFrame, endFrame, current.framesPerSecond);
    for (size_t i = 0; i < chapters.size(); ++i) {
        int64_t end = i + 1 < chapters.size() ? chapters[i + 1].frame : endFrame;
        text += "[CHAPTER]\nTIMEBASE=1/" + std::to_string(current.framesPerSecond) +
                "\nSTART=" + std::to_string(chapters[i].frame - current.firstFrame) +
                "\nEND=" + std::to_string(end - current.firstFrame) + "\ntitle=" + chapters[i].title + "\n";
    }
    return text;
}

// What the writer thread sends for a frame: the show's pixels as they are,
// or the encoder's 4:2:0 picture.
std::pair<const void*, size_t> ConvertFrame(const Pixel* frame) {
    if (current.lossless) return {frame, kFramePixels * sizeof(Pixel)};
    const size_t lumaBytes = size_t(geometry.width) * geometry.height;
    fx::Yuv420Picture picture{pictureBytes.data(), pictureBytes.data() + lumaBytes,
                              pictureBytes.data() + lumaBytes + lumaBytes / 4, geometry.width, geometry.height};
    fx::FrameToYuv420(frame, core::kShowWidth, core::kShowHeight, geometry.placement,
                      geometry.highDefinition ? fx::Bt709Weights() : fx::Bt601Weights(), picture,
                      conversionScratch.data());
    return {pictureBytes.data(), pictureBytes.size()};
}

}  // namespace

int32_t SizeLinesByName(const std::string& name) {
    if (name == "1080p") return 1080;
    if (name == "1440p") return 1440;
    if (name == "2160p") return 2160;
    return 0;
}

std::vector<Chapter> ChaptersOf(int64_t firstFrame, int64_t endFrame, int32_t framesPerSecond) {
    const char* titles[] = {"Opening", "Flight", "Thanks"};
    std::vector<Chapter> chapters;
    for (int32_t part = 1; part <= 3; ++part) {
        // The frames of black before the opening's first are the opening's.
        int64_t frame = part == 1 ? 0 : parts::FirstFrameAt(show::PartStartTick(part), framesPerSecond);
        int64_t next = part < 3 ? parts::FirstFrameAt(show::PartStartTick(part + 1), framesPerSecond) : INT64_MAX;
        if (frame < endFrame && next > firstFrame) {
            chapters.push_back({titles[part - 1], chapters.empty() ? firstFrame : frame});
        }
    }
    return chapters;
}

std::string ContainerForPath(const std::string& path) {
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (extension.empty() || extension == ".mp4" || extension == ".m4v") return "mp4";
    if (extension == ".mov") return "mov";
    if (extension == ".mkv") return "matroska";
    return "";
}

bool StartVideo(const VideoSettings& settings, std::string& problem) {
    current = settings;
    geometry = GeometryOf(settings);
    container = ContainerForPath(settings.path);
    if (container.empty()) {
        problem = settings.path + ": a video's name ends in .mp4, .m4v, .mov or .mkv";
        return false;
    }
    try {
        output = toolkit::OutputFile(settings.path);
    } catch (const std::exception& e) {
        problem = std::string("cannot write ") + e.what();
        return false;
    }
    inProgress = true;
    encoderLog = memfd_create("ffmpeg-log", MFD_CLOEXEC);
    if (encoderLog < 0) {
        problem = std::string("cannot keep the encoder's messages: ") + std::strerror(errno);
        AbortVideo();
        return false;
    }

    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/morva-render-XXXXXX";
    if (!CopyPath(tempFolder, pattern) || !mkdtemp(tempFolder)) {
        problem =
            "cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')) + ": " + std::strerror(errno);
        tempFolder[0] = 0;
        AbortVideo();
        return false;
    }
    std::string folder = tempFolder;
    CopyPath(picturePath, folder + (settings.lossless ? "/picture.mkv" : "/picture.mp4"));
    CopyPath(soundPath, folder + "/sound.wav");
    CopyPath(chaptersPath, folder + "/chapters.txt");

    int sound = open(soundPath, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    uint8_t header[kWavHeaderBytes];
    MakeWavHeader(header, 0);
    if (sound < 0 || !WriteAll(sound, header, sizeof header, 0)) {
        problem = std::string("cannot write the sound track in ") + tempFolder + ": " + std::strerror(errno);
        if (sound >= 0) close(sound);
        AbortVideo();
        return false;
    }
    soundFile = sound;

    // A write to a pipe whose reader has gone must fail with EPIPE, not end us.
    signal(SIGPIPE, SIG_IGN);
    if (!Start(PictureEncoderArguments(), true, problem)) {
        AbortVideo();
        return false;
    }
    fcntl(encoder.input, F_SETPIPE_SZ, 1 << 20);  // fewer switches per frame; a smaller pipe works too
    if (!settings.lossless) {
        pictureBytes.assign(size_t(geometry.width) * geometry.height * 3 / 2, 0);
        conversionScratch.assign(size_t(fx::Yuv420ScratchPixels(core::kShowWidth, geometry.placement.factor)), 0);
    }
    writer.Start(encoder.input, kFramePixels, ConvertFrame);
    return true;
}

bool AddVideoFrame(const Pixel* screen, std::string& problem) {
    int writeError = 0;
    if (writer.Add(screen, writeError)) return true;
    int status = Wait();
    problem = writeError == EPIPE ? EncoderFailed(status)
                                  : std::string("cannot feed the encoder: ") + std::strerror(writeError);
    return false;
}

namespace {
// Where frame n begins in the show's sound, in bytes.
uint64_t SoundPositionOfFrame(int64_t frame) {
    return uint64_t(frame * kSampleRate / current.framesPerSecond) * kBytesPerSampleFrame;
}
}  // namespace

bool AddVideoSound(const void* data, uint32_t bytes, uint64_t playPosition, std::string& problem) {
    uint64_t videoStart = SoundPositionOfFrame(current.firstFrame);
    if (playPosition + bytes <= videoStart) return true;
    if (playPosition < videoStart) {
        uint32_t before = uint32_t(videoStart - playPosition);
        data = static_cast<const uint8_t*>(data) + before;
        bytes -= before;
        playPosition = videoStart;
    }
    playPosition -= videoStart;
    if (playPosition + bytes > UINT32_MAX - kWavHeaderBytes) {
        problem = "the sound track is too long for a WAV file";
        return false;
    }
    if (!WriteAll(soundFile, data, bytes, off_t(kWavHeaderBytes + playPosition))) {
        problem = std::string("cannot write the sound track: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool FinishVideo(int64_t endFrame, std::string& problem) {
    int writeError = 0;
    bool written = writer.Finish(writeError);
    int status = Wait();
    if (status != 0 || (!written && writeError == EPIPE)) {
        problem = EncoderFailed(status);
        return false;
    }
    if (!written) {
        problem = std::string("cannot feed the encoder: ") + std::strerror(writeError);
        return false;
    }
    // The sound lasts exactly as long as the frames: frame n starts at sample
    // floor(n x 44100 / fps), so the last frame ends where frame endFrame would start.
    uint64_t soundBytes = SoundPositionOfFrame(endFrame) - SoundPositionOfFrame(current.firstFrame);
    if (soundBytes > UINT32_MAX - kWavHeaderBytes) {
        problem = "the sound track is too long for a WAV file";
        return false;
    }
    uint8_t header[kWavHeaderBytes];
    MakeWavHeader(header, uint32_t(soundBytes));
    int sound = soundFile.exchange(-1);
    written = ftruncate(sound, off_t(kWavHeaderBytes + soundBytes)) == 0 && WriteAll(sound, header, sizeof header, 0);
    writeError = errno;
    if (close(sound) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        problem = std::string("cannot write the sound track: ") + std::strerror(writeError);
        return false;
    }
    std::string chapters = ChapterFile(endFrame);
    int chapterFile = open(chaptersPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    written = chapterFile >= 0 && WriteAll(chapterFile, chapters.data(), chapters.size());
    writeError = errno;
    if (chapterFile >= 0 && close(chapterFile) != 0 && written) {
        written = false;
        writeError = errno;
    }
    if (!written) {
        problem = std::string("cannot write the chapters: ") + std::strerror(writeError);
        return false;
    }
    if (!Start(MuxArguments(), false, problem)) return false;
    status = Wait();
    if (status != 0) {
        problem = EncoderFailed(status);
        return false;
    }
    try {
        output.Commit();
    } catch (const std::exception& e) {
        problem = std::string("cannot write ") + e.what();
        return false;
    }
    AbortVideo();  // what is left is the temporary folder
    return true;
}

void StopVideoWork() {
    pid_t pid = encoderPid.exchange(-1);
    if (pid > 0) KillChild(pid);
    int sound = soundFile.exchange(-1);
    if (sound >= 0) close(sound);
    for (char* path : {picturePath, soundPath, chaptersPath}) {
        if (path[0]) unlink(path);
        path[0] = 0;
    }
    if (tempFolder[0]) rmdir(tempFolder);
    tempFolder[0] = 0;
}

void AbortVideo() {
    StopVideoWork();
    // With the encoder gone, a write the writer is in ends with EPIPE.
    writer.Abandon();
    if (encoder.input >= 0) close(encoder.input);
    encoder.input = -1;
    output.Discard();
    if (encoderLog >= 0) close(encoderLog);
    encoderLog = -1;
    inProgress = false;
}

bool VideoInProgress() { return inProgress; }

}  // namespace render
