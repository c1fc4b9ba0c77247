// Files the tools write: under a temporary name beside the target, renamed into place only when complete.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/standard_streams.h"

namespace toolkit {

// What a symbolic link at the target means. A name the user gave names the
// file the link points to; a name taken from data (an archive member) gets a
// file of its own in place of the link, so nothing is written through it.
enum class LinkAtTarget { Follow, Replace };

// Where an output for `path` goes: the path itself, or with Follow the file a
// symbolic link there points to. Throws std::runtime_error ("PATH: reason")
// unless that is a missing name in an existing folder or a regular file: a
// device, a FIFO, a socket or a folder is never replaced.
std::string CheckOutputTarget(const std::string& path, LinkAtTarget links = LinkAtTarget::Follow);

// One output file. The bytes go to a temporary file in the target's folder
// (".morva-XXXXXX", short so that any valid target name works); Commit
// flushes and syncs it and renames it over the target. Until then the old
// file is untouched, and a failure, Discard, the destructor or
// RemoveTemporaryOutputs (from a signal handler) removes the temporary file.
class OutputFile {
public:
    OutputFile() = default;
    // Checks the target (see CheckOutputTarget) and creates the temporary
    // file; throws std::runtime_error with the reason.
    explicit OutputFile(const std::string& path, LinkAtTarget links = LinkAtTarget::Follow);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Target() const { return target_; }
    // The temporary file, for a program (an encoder) that writes it by name.
    const std::string& TemporaryPath() const { return temporary_; }

    // Appends bytes (buffered); throws std::runtime_error on a write error.
    void Write(const void* data, size_t bytes);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    // Flush, sync, close and rename into place; on failure the temporary file
    // is removed and std::runtime_error says why.
    void Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    void Flush();
    [[noreturn]] void Failed(const std::string& what, int error);

    std::string target_;
    std::string temporary_;
    int fd_ = -1;
    int slot_ = -1;
    mode_t mode_ = 0;
    std::vector<uint8_t> buffer_;
};

// Writes bytes to path as one OutputFile; throws std::runtime_error with the reason.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Removes every temporary file of an OutputFile not yet committed or
// discarded. Only async-signal-safe calls: for a signal handler.
void RemoveTemporaryOutputs();

// Ends the program on SIGINT, SIGTERM, SIGHUP and SIGQUIT: removes the
// temporary outputs, calls cleanUp (if any; it must be async-signal-safe),
// writes `message` to standard error, then dies of the signal. SIGINT and
// SIGHUP stay ignored when they were ignored at start (a background job,
// nohup). SIGPIPE is ignored, so that a closed pipe on standard output or
// error is a write error.
void EndOnSignals(void (*cleanUp)(), const std::string& message);

// Ends standard output (core/standard_streams.h).
using core::CloseStandardOutput;

}  // namespace toolkit
