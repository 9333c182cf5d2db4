#pragma once

// A server of the test's own on 127.0.0.1 that answers one connection with a canned
// response.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/TcpSocket.h"
#include "tests/platform/WaitUntil.h"

namespace velmtest {

// A port on 127.0.0.1 that was listened on and closed again, so a connection to it is
// refused. False when no port could be had.
inline bool ClosedPort(int& port) {
    plat::TcpListener listener;
    if (!listener.Listen()) return false;
    port = listener.Port();
    return true;
}

// Serves one connection: reads the request (headers and a body of Content-Length), answers
// `response` in pieces of `piece` bytes, then closes. With kHoldAnswer the answer waits
// until the test calls Release (until then a client cannot have its result); with
// kStayOpen the connection stays open after the answer until the client goes away.
class OneShotServer {
public:
    enum Flags : unsigned { kHoldAnswer = 1, kStayOpen = 2 };
    // How far the server has come, in order.
    enum class Step { Listening, RequestRead, Answered };

    explicit OneShotServer(std::string response, size_t piece = 7, unsigned flags = 0)
            : mResponse(std::move(response)), mPiece(piece), mFlags(flags) {
        mListening = mListener.Listen();
        if (mListening) mThread = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mChanged.notify_all();
        if (mThread.joinable()) mThread.join();
    }
    bool Listening() const { return mListening; }
    int Port() const { return mListener.Port(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/path"; }

    // Waits until the server has come to `step`; false when it has not after kHangLimit, or
    // when it gave up before (the client went away).
    bool WaitFor(Step step) {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait_for(lock, kHangLimit, [this, step] { return mStep >= step || mGaveUp; });
        return mStep >= step;
    }
    // Lets a held answer go.
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mReleased = true;
        }
        mChanged.notify_all();
    }
    // The request as received; complete once the transfer has ended.
    std::string Request() {
        if (mThread.joinable()) mThread.join();
        return mRequest;
    }

private:
    bool Stopping() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mStop;
    }
    void Reach(Step step) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStep = step;
        }
        mChanged.notify_all();
    }
    void GiveUp() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mGaveUp = true;
        }
        mChanged.notify_all();
    }
    // Sends in slices, so that a stop is seen however slowly the client reads.
    bool SendAll(plat::TcpSocket& socket, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            if (Stopping()) return false;
            const plat::TcpSocket::Wait wait = socket.WaitFor(false, true, 100);
            if (wait == plat::TcpSocket::Wait::Failed) return false;
            if (wait != plat::TcpSocket::Wait::Ready) continue;
            const long n = socket.Send(bytes.data() + sent, bytes.size() - sent);
            if (n == plat::TcpSocket::kWouldBlock) continue;
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    void Serve() {
        plat::TcpSocket connection;
        while (!mListener.Accept(&connection, 100)) {
            if (Stopping()) return GiveUp();
        }
        char buffer[512];
        size_t expected = std::string::npos;
        for (;;) {
            if (Stopping()) return GiveUp();
            const size_t end = mRequest.find("\r\n\r\n");
            if (end != std::string::npos && expected == std::string::npos) {
                const size_t at = mRequest.find("Content-Length: ");
                const size_t length = at != std::string::npos && at < end ? std::stoul(mRequest.substr(at + 16)) : 0;
                expected = end + 4 + length;
            }
            if (expected != std::string::npos && mRequest.size() >= expected) break;
            if (connection.WaitFor(true, false, 100) != plat::TcpSocket::Wait::Ready) continue;
            const long n = connection.Receive(buffer, sizeof buffer);
            if (n == 0 || n == -1) return GiveUp();
            if (n > 0) mRequest.append(buffer, static_cast<size_t>(n));
        }
        Reach(Step::RequestRead);
        if (mFlags & kHoldAnswer) {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return mReleased || mStop; });
        }
        for (size_t at = 0; at < mResponse.size(); at += mPiece) {
            if (!SendAll(connection, mResponse.substr(at, mPiece))) return GiveUp();
        }
        Reach(Step::Answered);
        while ((mFlags & kStayOpen) && !Stopping()) {
            if (connection.WaitFor(true, false, 50) == plat::TcpSocket::Wait::Ready &&
                connection.Receive(buffer, sizeof buffer) <= 0)
                break;
        }
    }

    plat::TcpListener mListener;
    bool mListening = false;
    std::string mResponse;
    size_t mPiece;
    unsigned mFlags;
    std::string mRequest;
    std::mutex mMutex;
    std::condition_variable mChanged;
    Step mStep = Step::Listening;  // the fields from here on are guarded by mMutex
    bool mGaveUp = false;
    bool mReleased = false;
    bool mStop = false;
    std::thread mThread;
};

}  // namespace velmtest
