#include "platform/DebugOutput.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace plat {
namespace {

std::mutex gSinkMutex;
DebugSink gSink;

}  // namespace

void DebugOutput(const std::string& text) {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink) {
        gSink(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

DebugSink SetDebugSink(DebugSink sink) {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    DebugSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

bool DebugOutputIsStderr() {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    return !gSink;
}

struct CapturedDebugOutput::Shared {
    std::mutex mutex;
    std::string text;
};

CapturedDebugOutput::CapturedDebugOutput() : mShared(std::make_unique<Shared>()) {
    Shared* shared = mShared.get();
    mPrevious = SetDebugSink([shared](const std::string& text) {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->text += text;
    });
}

CapturedDebugOutput::~CapturedDebugOutput() { SetDebugSink(std::move(mPrevious)); }

std::string CapturedDebugOutput::Text() const {
    std::lock_guard<std::mutex> lock(mShared->mutex);
    return mShared->text;
}

DebugOutputFile::DebugOutputFile(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // The lock lasts as long as the file stays open: a log that another running process holds
    // is its own, neither emptied nor written here. Where files take no locks, the log is ours.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return;
    }
    if (ftruncate(fd, 0) != 0 || (mFile = fdopen(fd, "w")) == nullptr) {
        close(fd);
        return;
    }
    std::FILE* file = mFile;
    mPrevious = SetDebugSink([file](const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fflush(file);
    });
}

DebugOutputFile::~DebugOutputFile() {
    if (mFile == nullptr) return;
    // The sink is called under the sink lock: once it is replaced, nothing writes to the file.
    SetDebugSink(std::move(mPrevious));
    std::fclose(mFile);
}

}  // namespace plat
