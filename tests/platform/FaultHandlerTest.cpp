// Symbol and address lookup of the fault handler (the faults themselves are tested
// with the crash catcher's death tests).

#include "platform/FaultHandler.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/platform/DeathTestBound.h"
#include "tests/platform/TempDir.h"

namespace {

// The longest a death test's child may take to end; only a hang takes that long.
constexpr std::chrono::seconds kChildBound{60};

TEST(FaultHandlerTest, LooksUpLibraryFunctions) {
    plat::CodeLocation location;
    const uintptr_t address = reinterpret_cast<uintptr_t>(&std::abort);
    ASSERT_TRUE(plat::LookupCodeAddress(address + 1, &location));
    EXPECT_EQ(location.symbol, "abort");
    EXPECT_EQ(location.symbolAddress, address);
    EXPECT_NE(location.modulePath.find("libc"), std::string::npos);
    EXPECT_GE(location.segment, 1u);

    EXPECT_FALSE(plat::LookupCodeAddress(16, &location));
}

TEST(FaultHandlerTest, DemanglesDecoratedNamesOnly) {
    EXPECT_EQ(plat::DemangleSymbol("_ZN4Velm12CrashCatcher7InstallEv"), "Velm::CrashCatcher::Install()");
    EXPECT_EQ(plat::DemangleSymbol("abort"), "abort");
    EXPECT_EQ(plat::DemangleSymbol("_Znot a name"), "_Znot a name");
}

TEST(FaultHandlerTest, ThreadIdAndSystemText) {
    const uint32_t self = plat::CurrentThreadId();
    EXPECT_NE(self, 0u);
    EXPECT_EQ(plat::CurrentThreadId(), self);
    EXPECT_FALSE(plat::SystemVersionText().empty());
}

void PrintAbortSeen(const plat::FaultInfo& info) {
    std::fprintf(stderr, "abort seen: %d, signal %d, frames %s\n", info.kind == plat::FaultKind::Abort ? 1 : 0,
                 info.signal, info.frameCount > 0 ? "yes" : "no");
}

__attribute__((noinline, no_sanitize("undefined"))) void CrashInHandler(const plat::FaultInfo&) {
    volatile int* volatile target = nullptr;
    *target = 2;
}

void AbortInHandler(const plat::FaultInfo&) { std::abort(); }

// Stuck from the start, arming no alarm of its own: only the one armed at the fault ends it.
void StuckInHandler(const plat::FaultInfo&) {
    for (;;) pause();
}

TEST(FaultHandlerDeathTest, HandlerSeesTheFaultAndTheProcessEndsWithItsSignal) {
    EXPECT_EXIT(
            {
                velmtest::BoundDeathTestChild(kChildBound, "the end by the fault's own signal");
                plat::InstallFaultHandler(PrintAbortSeen);
                std::abort();
            },
            testing::KilledBySignal(SIGABRT), "abort seen: 1, signal 6, frames yes");
}

TEST(FaultHandlerDeathTest, AFaultInsideTheHandlerEndsTheProcessAtOnce) {
    struct Case {
        const char* why;
        plat::FaultHandler handler;
        int endingSignal;
    };
    const Case kCases[] = {
            {"memory fault in the handler", CrashInHandler, SIGSEGV},
            {"abort in the handler", AbortInHandler, SIGABRT},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EXIT(
                {
                    velmtest::BoundDeathTestChild(kChildBound, "the end by the handler's fault");
                    plat::InstallFaultHandler(c.handler);
                    std::raise(SIGFPE);
                },
                testing::KilledBySignal(c.endingSignal), "");
    }
}

// Where the handlers below keep what they gathered (set before each death test).
std::string gDraftPath;

// The report's time once it is stuck.
constexpr unsigned kStuckSeconds = 1;

void GatherPartThenStuck(const plat::FaultInfo&) {
    plat::SetFaultReportDraft(gDraftPath, "Exception: first part\r\n");
    plat::SetFaultReportDraft(gDraftPath, "Exception: first part\r\nModule: second part\r\n");
    // The time starts again once the parts are in, so that a slow start cannot use it up.
    plat::SetFaultReportSeconds(kStuckSeconds);
    alarm(kStuckSeconds);
    for (;;) pause();
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A report stuck on a lock the fault left held is cut short after its time, and the process
// ends with the fault's signal; what the report had gathered by then goes to its file and to
// stderr.
TEST(FaultHandlerDeathTest, AReportStuckOnALockEndsWithTheFaultsSignalAfterItsTime) {
    struct Case {
        const char* why;
        plat::FaultHandler handler;
        unsigned seconds;  // the report's time from the fault
        const char* stderrPattern;
        const char* fileText;  // null: no file
    };
    const Case kCases[] = {
            {"nothing gathered", StuckInHandler, kStuckSeconds,
             "crash report was cut short: it took longer than 1 s, before it had gathered anything", nullptr},
            // Only a hang could use up the time before the handler is stuck.
            {"part gathered", GatherPartThenStuck, 600,
             "crash report was cut short: it took longer than 1 s. What it had gathered is in .*cut-short.txt:\n"
             "Exception: first part\r\nModule: second part\r\n\n",
             "Exception: first part\r\nModule: second part\r\n"
             "\r\n[The report was cut short here: it took longer than 1 s.]\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        velmtest::TempDir dir;
        gDraftPath = dir / "cut-short.txt";
        EXPECT_EXIT(
                {
                    velmtest::BoundDeathTestChild(kChildBound, "the report's alarm");
                    plat::SetFaultReportSeconds(c.seconds);
                    plat::InstallFaultHandler(c.handler);
                    std::raise(SIGFPE);
                },
                testing::KilledBySignal(SIGFPE), c.stderrPattern);
        if (c.fileText) {
            EXPECT_EQ(ReadFileText(gDraftPath), c.fileText);
        } else {
            EXPECT_FALSE(std::ifstream(gDraftPath).good());
        }
    }
}

}  // namespace
