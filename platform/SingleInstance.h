#pragma once

// One running instance per data folder (what the named mutex and the broadcast notify message
// were): the player files live there. The first instance holds a lock on the folder itself
// (flock), so the folder counts however its path is written (a symbolic link, "./" in it) and
// nothing is added to it; and it owns an abstract UNIX socket named after the user and the
// folder's identity (device and inode). A later start finds the lock held, knocks on the
// socket and waits for the answer while the first one's process runs and is not stopped. The
// first instance polls for knocks from its main loop, answers each (and, for example, brings
// its window to the front); one that is stopped, or stuck where its main loop does not run,
// gives no answer. Lock and name go with the process, so a crashed instance never blocks the
// next start.

#include <string>

namespace plat {

class SingleInstance {
public:
    // How long a second start waits at most for the answer of a first one that runs: a wait a
    // person accepts at a start, which a first busy with its own start on a loaded machine
    // answers within.
    static constexpr int kAnswerWaitMs = 30000;

    // `dataFolder` must exist.
    explicit SingleInstance(const std::string& dataFolder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False only when another instance holds the folder. When the folder cannot be locked
    // (it cannot be opened, or takes no locks) and no socket can be made, every instance
    // counts as first: the game runs rather than refusing to.
    bool IsFirst() const { return mFirst; }
    // Second instance: tells the first one that someone tried to start and waits for its
    // answer while the first one's process runs and is not stopped, up to `maxWaitMs`. False
    // when none came (the first is stopped, gone or still busy at the bound, or an end signal
    // came meanwhile: HangUp.h) or nobody holds the folder.
    bool KnockOnFirst(int maxWaitMs);
    // First instance: answers every knock that arrived since the last call; true when at
    // least one of them still waited for its answer (never blocks).
    bool PollKnock();

private:
    std::string mFolder;  // with a trailing '/'; empty when there is none
    std::string mName;    // abstract socket name, without the leading NUL
    int mLockFd = -1;     // the locked folder while we are the first instance
    int mFd = -1;         // our bound socket while we are the first instance
    bool mFirst = true;
};

}  // namespace plat
