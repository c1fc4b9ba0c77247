// Files the tools write: under a temporary name beside the target, renamed into place only when complete.
#include "common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/stop_signals.h"

namespace toolkit {

namespace {

// Writes that still fit within 64 KiB in total are only gathered in buffer_; a larger one flushes
// the buffer and goes straight to the descriptor.
constexpr size_t kBufferBytes = 1 << 16;

// The temporary files not yet renamed or removed, in fixed buffers so that a
// signal handler can remove them. Changed only with every signal blocked.
constexpr int kSlots = 8;
// used is set only after mkostemp has created the file, so the handler unlinks only names that
// exist.
struct Slot {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};
Slot slots[kSlots];

// Fixed storage, so that the handler reads no std::string and allocates nothing.
void (*signalCleanUp)() = nullptr;
char interruptMessage[4096];
size_t interruptLength = 0;

// Every signal held back while the registry or the message changes.
class SignalsHeld {
public:
    // Blocks every signal until the end of the scope; the destructor restores the caller's mask.
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

private:
    sigset_t previous_;
};

std::runtime_error Problem(const std::string& path, const std::string& reason) {
    return std::runtime_error(path + ": " + reason);
}

// "a.mp3" gives ".", "/a" gives "/", and "out/a" gives "out".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The umask can only be read by setting it, so it is put back at once; with 022 this gives 0644.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Restoring the default action and raising the signal again makes the process end with that
// signal's status.
void OnSignal(int signalNumber) {
    int savedErrno = errno;
    RemoveTemporaryOutputs();
    if (signalCleanUp) signalCleanUp();
    if (interruptLength > 0 && write(STDERR_FILENO, interruptMessage, interruptLength) < 0) {}
    errno = savedErrno;
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

std::string CheckOutputTarget(const std::string& path, LinkAtTarget links) {
    if (path.empty()) throw std::runtime_error("an output needs a file name");
    std::string target = path;
    struct stat info;
    // realpath needs the file the link points to, so a link to a missing file throws here.
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && links == LinkAtTarget::Follow) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved)
            throw Problem(path,
                          "a symbolic link to nothing that can be written (" + std::string(std::strerror(errno)) + ")");
        target = resolved;
        std::free(resolved);
    }
    // A missing name is accepted only when its folder exists and is a folder.
    if (lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) throw Problem(path, std::strerror(errno));
        struct stat folder;
        if (stat(FolderOf(target).c_str(), &folder) != 0) throw Problem(path, std::strerror(errno));
        if (!S_ISDIR(folder.st_mode)) throw Problem(path, std::strerror(ENOTDIR));
        return target;
    }
    // A link is reached here only with Replace; the rename then puts the new file in place of the
    // link.
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return target;
    if (S_ISDIR(info.st_mode)) throw Problem(path, "is a folder");
    throw Problem(path, "not a regular file (a device, FIFO or socket is never replaced)");
}

OutputFile::OutputFile(const std::string& path, LinkAtTarget links) {
    target_ = CheckOutputTarget(path, links);
    struct stat old;
    // An existing regular file keeps its permission bits; a new one gets 0666 less the umask.
    mode_ = lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : NewFileMode();
    std::string name = FolderOf(target_) + "/.morva-XXXXXX";
    // The name and its NUL must fit in the slot's PATH_MAX bytes.
    if (name.size() >= PATH_MAX) throw Problem(path, std::strerror(ENAMETOOLONG));
    {
        SignalsHeld held;
        for (int i = 0; i < kSlots && slot_ < 0; ++i) {
            if (!slots[i].used) slot_ = i;
        }
        if (slot_ < 0) throw Problem(path, "too many outputs open at once");
        std::memcpy(slots[slot_].path, name.c_str(), name.size() + 1);
        // mkostemp writes the generated name into the slot itself, so the handler sees the real
        // file name.
        fd_ = mkostemp(slots[slot_].path, O_CLOEXEC);
        if (fd_ < 0) {
            int error = errno;
            slot_ = -1;
            throw Problem(path, std::strerror(error));
        }
        slots[slot_].used = 1;
        temporary_ = slots[slot_].path;
    }
    // Sets the permissions mkostemp did not give; Failed discards, so the file is removed before
    // the throw.
    if (fchmod(fd_, mode_) != 0) Failed("cannot set its permissions", errno);
}

OutputFile::~OutputFile() { Discard(); }

// Members start empty, so the Discard inside the assignment does nothing.
OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this == &other) return *this;
    // This object's own temporary file is removed before it takes over the other's.
    Discard();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    buffer_ = std::move(other.buffer_);
    fd_ = other.fd_;
    slot_ = other.slot_;
    mode_ = other.mode_;
    // The source is left empty, so its destructor does not remove the file now owned here.
    other.fd_ = -1;
    other.slot_ = -1;
    other.temporary_.clear();
    return *this;
}

void OutputFile::Write(const void* data, size_t bytes) {
    if (fd_ < 0) throw Problem(target_, "written after it was closed");
    auto* p = static_cast<const uint8_t*>(data);
    // With 60000 bytes buffered, a write of 10000 exceeds 65536: the buffer is flushed and the
    // 10000 bytes are written directly.
    if (buffer_.size() + bytes <= kBufferBytes) {
        buffer_.insert(buffer_.end(), p, p + bytes);
        return;
    }
    Flush();
    while (bytes > 0) {
        ssize_t n = write(fd_, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns zero counts as EIO, so the loop cannot spin.
        if (n <= 0) Failed("", n < 0 ? errno : EIO);
        p += n;
        bytes -= size_t(n);
    }
}

void OutputFile::Flush() {
    size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Failed("", n < 0 ? errno : EIO);
        done += size_t(n);
    }
    buffer_.clear();
}

void OutputFile::Commit() {
    if (fd_ < 0) throw Problem(target_, "committed twice");
    Flush();
    if (fsync(fd_) != 0) Failed("", errno);
    // fd_ is cleared before close, so a failing close is not followed by a second close in
    // Discard.
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Failed("", errno);
    // Signals stay blocked from the rename until the slot is freed, so the handler never sees a
    // used slot whose file has been renamed; a failed rename removes the temporary file through
    // Failed.
    SignalsHeld held;
    if (rename(temporary_.c_str(), target_.c_str()) != 0) Failed("", errno);
    slots[slot_].used = 0;
    slot_ = -1;
    temporary_.clear();
}

// Running it again does nothing; the destructor and the move assignment rely on that.
void OutputFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (slot_ < 0) return;
    SignalsHeld held;
    unlink(slots[slot_].path);
    slots[slot_].used = 0;
    slot_ = -1;
    temporary_.clear();
}

void OutputFile::Failed(const std::string& what, int error) {
    Discard();
    throw Problem(target_, (what.empty() ? "" : what + ": ") + std::strerror(error));
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    OutputFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

// Only unlink and plain stores, so it can run from the handler.
void RemoveTemporaryOutputs() {
    for (Slot& slot : slots) {
        if (slot.used) unlink(slot.path);
        slot.used = 0;
    }
}

void EndOnSignals(void (*cleanUp)(), const std::string& message) {
    {
        SignalsHeld held;
        // A message longer than 4096 bytes is cut to that length.
        interruptLength = std::min(message.size(), sizeof interruptMessage);
        std::memcpy(interruptMessage, message.data(), interruptLength);
        signalCleanUp = cleanUp;
    }
    core::CatchStopSignals(OnSignal, {SIGINT, SIGTERM, SIGHUP, SIGQUIT});
    // A reader gone from standard output or error must not end the program
    // past its clean-up: the write fails with EPIPE instead.
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace toolkit
