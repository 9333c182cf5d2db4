#pragma once

// A player's script written as plain sequential code: it runs on a thread of its own but only
// while the game's main loop waits for it, one turn per update, so it sees the game between
// two updates exactly as a per-update script does and never at the same time as the loop.
// The script clicks through the window's input queue (PlayerRun) and waits for what the game
// shows; a wait that runs out fails with the name of what it waited for.

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "tests/game/run/RunSupport.h"

namespace runtest {

class BoardDriver {
public:
    using Body = std::function<void(BoardDriver&)>;

    explicit BoardDriver(Body body) : mBody(std::move(body)) {}
    ~BoardDriver() { Stop(); }
    BoardDriver(const BoardDriver&) = delete;
    BoardDriver& operator=(const BoardDriver&) = delete;

    // The main loop's side, after every update: the script takes its turn and the loop waits
    // until it has given the turn back (it waits for a later update, or it has ended).
    void operator()(PlayerRun& run) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mFinished || mStopping) return;
        mRun = &run;
        if (!mThread.joinable()) mThread = std::thread([this] { Main(); });
        for (;;) {
            mScriptTurn = true;
            mTurn.notify_all();
            mTurn.wait(lock, [this] { return !mScriptTurn; });
            if (!mOnLoop) return;
            // The script asked for something done on this thread within its turn.
            const std::function<void()> job = std::move(mOnLoop);
            mOnLoop = nullptr;
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // The script's side: runs `job` on the main loop's thread, within the script's turn (no
    // update passes). Input and drawing go this way: the window belongs to that thread.
    void OnLoop(std::function<void()> job) {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mStopping) return;
        mOnLoop = std::move(job);
        mScriptTurn = false;
        mTurn.notify_all();
        mTurn.wait(lock, [this] { return mScriptTurn || mStopping; });
    }

    // The script's side: gives the turn back and waits for the next update; false once the
    // run is over.
    bool NextUpdate() {
        std::unique_lock<std::mutex> lock(mMutex);
        mScriptTurn = false;
        mTurn.notify_all();
        mTurn.wait(lock, [this] { return mScriptTurn || mStopping; });
        return !mStopping;
    }

    // Waits, update by update, until `ready` holds; at most `limit` updates. Fails the test
    // naming `what` when it runs out or the run ends first.
    bool WaitUntil(const std::string& what, const std::function<bool()>& ready, int limit = 3000) {
        for (int waited = 0;; ++waited) {
            if (ready()) return true;
            if (waited >= limit) {
                ADD_FAILURE() << "waited " << limit << " updates for " << what;
                return false;
            }
            if (!NextUpdate()) {
                ADD_FAILURE() << "the run ended while waiting for " << what;
                return false;
            }
        }
    }

    // Lets `count` updates pass.
    bool Pass(int count) {
        for (int i = 0; i < count; ++i) {
            if (!NextUpdate()) return false;
        }
        return true;
    }

    // The run being played; on the script's thread, during its turn.
    PlayerRun& Run() { return *mRun; }
    bool Finished() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFinished;
    }
    // The script came to its end (not cut short by the run's end).
    bool Completed() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mCompleted;
    }

    // The run is over: a script still waiting for an update gives up. Call it before the
    // run's object goes.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStopping = true;
        }
        mTurn.notify_all();
        if (mThread.joinable()) mThread.join();
    }

private:
    void Main() {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mTurn.wait(lock, [this] { return mScriptTurn || mStopping; });
            if (mStopping) return;
        }
        mBody(*this);
        std::lock_guard<std::mutex> lock(mMutex);
        mCompleted = !mStopping;
        mFinished = true;
        mScriptTurn = false;
        mTurn.notify_all();
    }

    Body mBody;
    PlayerRun* mRun = nullptr;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mTurn;
    bool mScriptTurn = false;
    std::function<void()> mOnLoop;
    bool mStopping = false;
    bool mFinished = false;
    bool mCompleted = false;
};

}  // namespace runtest
