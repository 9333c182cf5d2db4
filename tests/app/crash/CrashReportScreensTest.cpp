// The crash report windows as widget trees, driven with window messages and no real window.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/crash/CrashReportDialog.h"
#include "app/crash/CrashReportScreens.h"
#include "app/http/HTTPTransfer.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "platform/SyntheticInput.h"
#include "platform/TcpSocket.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "tests/app/http/LocalHttpServer.h"
#include "tests/platform/WaitUntil.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"

namespace {

using Velm::CrashReportDialog;
using Velm::CrashReportScreens;

// Every test starts from this data. The report uses "\r\n" line ends, an empty line and a tab, so
// the report box's line splitting can be checked. Tests that upload swap submitHost for their own
// local server's address before anything is sent.
Velm::CrashReportData SampleData() {
    Velm::CrashReportData data;
    data.title = "Exception at 0001:00000010";
    data.report = "Exception: Access Violation\r\nModule: game\r\n\r\nStack:\tmain\r\n";
    data.submitHost = "127.0.0.1:9";
    data.appPresent = true;
    data.productName = "Prod";
    data.productVersion = "1.0";
    return data;
}

// Only message and lParam are set: the point is packed by plat::MakeLParam and wParam is left as
// constructed. HandleMessage's result is dropped here; the close-box case checks it itself.
void Send(CrashReportScreens& screens, uint32_t message, int x, int y) {
    plat::WindowMessage m;
    m.message = message;
    m.lParam = plat::MakeLParam(x, y);
    screens.HandleMessage(m);
}

// Moves over the button, presses and releases it, as the window's messages would.
void Click(CrashReportScreens& screens, const std::string& label) {
    // An ASSERT in a void helper returns only from Click, so the calling test goes on and its
    // later checks report the missing button.
    Velm::ButtonWidget* button = screens.FindButton(label);
    ASSERT_NE(button, nullptr) << label;
    // Aims at the button's centre. For example, "Send Report" at 8,268 with size 188x24 is clicked
    // at (102, 280).
    const int x = button->mX + button->mWidth / 2;
    const int y = button->mY + button->mHeight / 2;
    Send(screens, plat::WM_MOUSEMOVE, x, y);
    Send(screens, plat::WM_LBUTTONDOWN, x, y);
    Send(screens, plat::WM_LBUTTONUP, x, y);
    // Sync lets the screens follow the dialogue into whichever window the click led to. Without
    // it, a following FindButton would search the old window's buttons.
    screens.Sync();
}

// Each byte becomes one WM_CHAR with no key-down or key-up around it. The cast through unsigned
// char keeps bytes above 127 from turning into huge wParam values.
void Type(CrashReportScreens& screens, const std::string& text) {
    for (char c : text) {
        plat::WindowMessage m;
        m.message = plat::WM_CHAR;
        m.wParam = static_cast<unsigned char>(c);
        screens.HandleMessage(m);
    }
}

// The same virtual-key code goes down and then up, with no WM_CHAR. In the details test, Backspace
// removes the "x" with these two messages alone.
void PressKey(CrashReportScreens& screens, int key) {
    plat::WindowMessage m;
    m.message = plat::WM_KEYDOWN;
    m.wParam = static_cast<uint32_t>(key);
    screens.HandleMessage(m);
    m.message = plat::WM_KEYUP;
    screens.HandleMessage(m);
}

// Ticks the progress window, as its timer would, until the dialogue leaves it (bounded against
// a hang).
void TickWhileInProgress(CrashReportScreens& screens, const CrashReportDialog& dialog, Velm::HTTPTransfer& transfer,
                         const std::function<bool()>& askRetry) {
    // The window is checked before ticking, so once the dialogue has left the progress window the
    // transfer is not ticked again. The progress loop never waits longer than WaitUntil's own
    // limit.
    velmtest::WaitUntil([&] {
        if (dialog.GetWindow() != CrashReportDialog::PROGRESS_WINDOW) return true;
        screens.Tick(transfer, askRetry);
        return false;
    });
}

// Each button is rendered as "label@x,y WxH", plus " disabled" when greyed out, then ";". A button
// the screens lack becomes "label missing;". One string comparison then checks the labels, order,
// placement, size and state that the dialogue asked for.
std::string Describe(const CrashReportScreens& screens, const std::vector<CrashReportDialog::Button>& buttons) {
    std::string text;
    for (const CrashReportDialog::Button& b : buttons) {
        Velm::ButtonWidget* w = screens.FindButton(b.label);
        if (w == nullptr) {
            text += b.label + " missing;";
            continue;
        }
        text += b.label + "@" + std::to_string(w->mX) + "," + std::to_string(w->mY) + " " + std::to_string(w->mWidth) +
                "x" + std::to_string(w->mHeight) + (w->mDisabled ? " disabled" : "") + ";";
    }
    return text;
}

// The dialogue is moved with Press before any widgets exist. The first Sync must therefore build
// that window and return true, and a second with nothing changed must return false. A two-button
// row splits the 400-wide frame as 8 + 188 + 8 + 188 + 8, which puts the second button at x = 204.
// A lone button spans 400 - 2*8 = 384.
TEST(CrashReportScreensTest, ButtonsSitWhereTheDialogueSays) {
    struct Case {
        const char* why;
        bool host;
        bool app;
        std::vector<std::string> presses;
        CrashReportDialog::Window window;
        const char* buttons;
    };
    // clang-format off
    const Case kCases[] = {
            {"no host", false, true, {}, CrashReportDialog::ERROR_WINDOW, "Close Now@8,268 384x24;"},
            {"no application", true, false, {}, CrashReportDialog::ERROR_WINDOW,
             "Send Report@8,268 188x24 disabled;Close Now@204,268 188x24;"},
            {"error window", true, true, {}, CrashReportDialog::ERROR_WINDOW,
             "Send Report@8,268 188x24;Close Now@204,268 188x24;"},
            {"details window", true, true, {"Send Report"}, CrashReportDialog::DETAILS_WINDOW,
             "Continue@8,268 188x24;Abort@204,268 188x24;"},
            {"progress window", true, true, {"Send Report", "Continue"}, CrashReportDialog::PROGRESS_WINDOW,
             "Abort@72,36 96x22;"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Velm::CrashReportData data = SampleData();
        // Without a submit host only Close Now is offered. Without an application Send Report is
        // still laid out, but disabled.
        if (!c.host) data.submitHost.clear();
        data.appPresent = c.app;
        CrashReportDialog dialog(c.host, c.app);
        for (const std::string& label : c.presses) dialog.Press(label);
        CrashReportScreens screens(data, &dialog);
        EXPECT_TRUE(screens.Sync());
        EXPECT_FALSE(screens.Sync());
        ASSERT_EQ(screens.GetWindow(), c.window);
        EXPECT_EQ(Describe(screens, dialog.GetButtons()), c.buttons);
        const CrashReportScreens::Frame frame = CrashReportScreens::GetFrame(c.window);
        EXPECT_EQ(frame.width, c.window == CrashReportDialog::PROGRESS_WINDOW ? 240 : 400);
        EXPECT_EQ(frame.height, c.window == CrashReportDialog::PROGRESS_WINDOW ? 64 : 300);
    }
}

// The report is split at each "\r\n". The empty line after "Module: game" is kept, the final line
// end adds no trailing entry, and the tab shows as a blank. The error window has no box for the
// user's text.
TEST(CrashReportScreensTest, ErrorWindowListsTheReportLineByLine) {
    Velm::CrashReportData data = SampleData();
    CrashReportDialog dialog(true, true);
    CrashReportScreens screens(data, &dialog);
    screens.Sync();
    EXPECT_EQ(CrashReportScreens::GetFrame(screens.GetWindow()).caption, "Fatal Error!");
    ASSERT_NE(screens.GetReportBox(), nullptr);
    const std::vector<std::string> expected = {"Exception: Access Violation", "Module: game", "", "Stack: main"};
    EXPECT_EQ(screens.GetReportBox()->mLines, expected);
    EXPECT_EQ(screens.GetUserTextBox(), nullptr);
}

// Each case clicks through its labels and may then send WM_CLOSE. The screens' manager must be
// gone exactly when the dialogue has reached DONE.
TEST(CrashReportScreensTest, ButtonsAndCloseBoxMoveThroughTheDialogue) {
    struct Case {
        const char* why;
        bool app;
        std::vector<std::string> clicks;
        bool close;
        CrashReportDialog::Window end;
    };
    const Case kCases[] = {
            {"close now", true, {"Close Now"}, false, CrashReportDialog::DONE},
            {"close box of the error window", true, {}, true, CrashReportDialog::DONE},
            {"send report", true, {"Send Report"}, false, CrashReportDialog::DETAILS_WINDOW},
            {"disabled send report", false, {"Send Report"}, false, CrashReportDialog::ERROR_WINDOW},
            {"abort in the details", true, {"Send Report", "Abort"}, false, CrashReportDialog::DONE},
            {"close box of the details", true, {"Send Report"}, true, CrashReportDialog::DONE},
            {"continue", true, {"Send Report", "Continue"}, false, CrashReportDialog::PROGRESS_WINDOW},
            // The progress window's close box only asks the upload to stop.
            {"close box of the progress", true, {"Send Report", "Continue"}, true, CrashReportDialog::PROGRESS_WINDOW},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        Velm::CrashReportData data = SampleData();
        data.appPresent = c.app;
        // The dialogue and the data both get the application flag, because the screens read the
        // data while the dialogue decides whether Send Report may act.
        CrashReportDialog dialog(true, c.app);
        CrashReportScreens screens(data, &dialog);
        screens.Sync();
        for (const std::string& label : c.clicks) Click(screens, label);
        if (c.close) {
            plat::WindowMessage close;
            close.message = plat::WM_CLOSE;
            // WM_CLOSE counts as handled in every window, including the progress window, where it
            // leaves the dialogue in place.
            EXPECT_TRUE(screens.HandleMessage(close));
            screens.Sync();
        }
        EXPECT_EQ(dialog.GetWindow(), c.end);
        EXPECT_EQ(screens.GetWindow(), c.end);
        EXPECT_EQ(screens.GetManager() == nullptr, c.end == CrashReportDialog::DONE);
    }
}

// The user's text is followed from the keyboard into the details box, into the dialogue on
// Continue, and into the body of the request that a real local server receives.
TEST(CrashReportScreensTest, TypedDetailsReachTheRequestBody) {
    velmtest::OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    ASSERT_TRUE(server.Listening());
    Velm::CrashReportData data = SampleData();
    data.submitHost = "127.0.0.1:" + std::to_string(server.Port());

    CrashReportDialog dialog(true, true);
    CrashReportScreens screens(data, &dialog);
    screens.Sync();
    Click(screens, "Send Report");
    ASSERT_EQ(screens.GetWindow(), CrashReportDialog::DETAILS_WINDOW);
    EXPECT_EQ(CrashReportScreens::GetFrame(screens.GetWindow()).caption, "Error Details");
    ASSERT_NE(screens.GetUserTextBox(), nullptr);

    // The field has the focus from the start; a click into it keeps it.
    Type(screens, "It brokx");
    // Backspace removes the stray "x". The click lands inside the details box and must not move
    // the focus. The click can also move the caret, so End puts it back after "broke" before the
    // rest is typed.
    PressKey(screens, plat::VK_BACK);
    Send(screens, plat::WM_LBUTTONDOWN, 100, 150);
    Send(screens, plat::WM_LBUTTONUP, 100, 150);
    PressKey(screens, plat::VK_END);
    Type(screens, "e when I clicked.");
    EXPECT_EQ(screens.GetUserTextBox()->mString, "It broke when I clicked.");

    Click(screens, "Continue");
    ASSERT_EQ(screens.GetWindow(), CrashReportDialog::PROGRESS_WINDOW);
    EXPECT_EQ(dialog.GetUserText(), "It broke when I clicked.");

    Velm::HTTPTransfer transfer;
    int asked = 0;
    TickWhileInProgress(screens, dialog, transfer, [&asked] {
        ++asked;
        return false;
    });
    // The server answers 200 at once, so the transfer never fails and the retry question is never
    // asked.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_DONE);
    EXPECT_EQ(dialog.GetWindow(), CrashReportDialog::DONE);

    // The expected request comes from the same builder, given the data plus the typed text, so the
    // test does not restate the body's format. The find then checks the "usertext" field directly.
    Velm::CrashReportData sent = data;
    sent.userText = "It broke when I clicked.";
    const std::string request = server.Request();
    EXPECT_EQ(request, Velm::BuildCrashReportRequest(sent, {}));
    EXPECT_NE(request.find("name=\"usertext\"\r\n\r\nIt broke when I clicked.\r\n"), std::string::npos);

    // After DONE, one more Sync tears the widgets down and reports the change.
    EXPECT_TRUE(screens.Sync());
    EXPECT_EQ(screens.GetManager(), nullptr);
}

TEST(CrashReportScreensTest, ProgressWindowFollowsTheTransfer) {
    // A server that takes the request and never answers: the transfer keeps running.
    velmtest::OneShotServer server("", 7, velmtest::OneShotServer::kStayOpen);
    ASSERT_TRUE(server.Listening());
    Velm::CrashReportData data = SampleData();
    data.submitHost = "127.0.0.1:" + std::to_string(server.Port());

    CrashReportDialog dialog(true, true);
    CrashReportScreens screens(data, &dialog);
    screens.Sync();
    Click(screens, "Send Report");
    Click(screens, "Continue");
    ASSERT_EQ(screens.GetWindow(), CrashReportDialog::PROGRESS_WINDOW);
    EXPECT_EQ(CrashReportScreens::GetFrame(screens.GetWindow()).caption, "Submitting Report");
    EXPECT_EQ(screens.GetStatusText(), "Please Wait");

    Velm::HTTPTransfer transfer;
    const auto neverAsked = [] {
        ADD_FAILURE() << "no failure expected";
        return false;
    };
    // 50 ticks of 20 ms make a second of the status line.
    for (int i = 0; i < 5 * 50; ++i) screens.Tick(transfer, neverAsked);
    EXPECT_EQ(screens.GetStatusText(), "Please Wait . . . . .");
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_COMPLETED);

    // "Abort" stops the transfer; its end closes the window.
    Click(screens, "Abort");
    // Abort only asks the transfer to stop. Ticking goes on until the transfer ends as aborted and
    // the dialogue closes.
    TickWhileInProgress(screens, dialog, transfer, neverAsked);
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_ABORTED);
    EXPECT_EQ(dialog.GetWindow(), CrashReportDialog::DONE);
}

TEST(CrashReportScreensTest, FailedUploadAsksAndRetrySendsAgain) {
    int port = 0;
    // ClosedPort yields a port nothing listens on, so every upload attempt fails and reaches
    // askRetry.
    ASSERT_TRUE(velmtest::ClosedPort(port));
    Velm::CrashReportData data = SampleData();
    data.submitHost = "127.0.0.1:" + std::to_string(port);

    CrashReportDialog dialog(true, true);
    CrashReportScreens screens(data, &dialog);
    screens.Sync();
    Click(screens, "Send Report");
    Click(screens, "Continue");

    Velm::HTTPTransfer transfer;
    int asked = 0;
    // The first failure answers "retry" (1 < 2) and the second answers "cancel" (2 < 2 is false).
    // The question is therefore asked exactly twice, and the dialogue ends at DONE with the
    // transfer reset.
    TickWhileInProgress(screens, dialog, transfer, [&] {
        ++asked;
        return asked < 2;  // Retry once, then Cancel
    });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dialog.GetWindow(), CrashReportDialog::DONE);
    // The transfer was reset before each question.
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_NOT_STARTED);
}

// One dialogue and one set of screens are used throughout. Each pass syncs to the current window,
// draws it into an image of that window's frame size, checks the pixels, then clicks on to the
// next window.
TEST(CrashReportScreensTest, DrawsEachWindowIntoAnImageOfItsSize) {
    Velm::CrashReportData data = SampleData();
    CrashReportDialog dialog(true, true);
    CrashReportScreens screens(data, &dialog);
    const CrashReportDialog::Window kWindows[] = {CrashReportDialog::ERROR_WINDOW, CrashReportDialog::DETAILS_WINDOW,
                                                  CrashReportDialog::PROGRESS_WINDOW};
    for (CrashReportDialog::Window window : kWindows) {
        SCOPED_TRACE(static_cast<int>(window));
        screens.Sync();
        ASSERT_EQ(screens.GetWindow(), window);
        const CrashReportScreens::Frame frame = CrashReportScreens::GetFrame(window);
        Velm::MemoryImage screen(static_cast<Velm::ImageHost*>(nullptr));
        screen.Create(frame.width, frame.height);
        screens.Draw(&screen);
        const uint32_t* bits = screen.GetBits();
        // The face grey in the top-left corner.
        EXPECT_EQ(bits[1 * frame.width + 1] & 0xFFFFFF, 0xD4D0C8u);
        // The point (200, 250) lies below the progress window's 64 rows, so it is only checked in
        // the two 400x300 windows.
        if (window != CrashReportDialog::PROGRESS_WINDOW) {
            // Inside the report box or the user's text box: white.
            EXPECT_EQ(bits[250 * frame.width + 200] & 0xFFFFFF, 0xFFFFFFu);
        }
        // The word just past the last pixel must still hold the guard value, so Draw wrote nothing
        // outside the image.
        EXPECT_EQ(bits[frame.width * frame.height], Velm::MemoryImage::kGuardWord);
        if (window == CrashReportDialog::ERROR_WINDOW)
            Click(screens, "Send Report");
        else if (window == CrashReportDialog::DETAILS_WINDOW)
            Click(screens, "Continue");
    }
}

TEST(CrashReportScreensTest, DetailsBoxWrapsTheTextAndKeepsTheCaretInView) {
    Velm::CrashReportData data = SampleData();
    CrashReportDialog dialog(true, true);
    // Pressing before the screens exist opens the details window straight away.
    dialog.Press("Send Report");
    CrashReportScreens screens(data, &dialog);
    screens.Sync();
    Velm::EditWidget* box = screens.GetUserTextBox();
    ASSERT_NE(box, nullptr);
    std::string words;
    // Thirty "wordN " groups are too long for one row, so the box has to wrap them over several
    // lines.
    for (int i = 0; i < 30; ++i) words += "word" + std::to_string(i) + " ";
    Type(screens, words);
    ASSERT_EQ(box->mString, words);

    // Box coordinates are the window's less the box's top-left (8, 92); text starts 4 in.
    const int lineHeight = box->mFont->GetHeight();
    ASSERT_GT(lineHeight, 0);
    struct Case {
        const char* why;
        int line;
    };
    const Case kCases[] = {{"first line", 0}, {"second line", 1}, {"third line", 2}};
    int previous = -1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const int y = 92 + 4 + c.line * lineHeight + lineHeight / 2;
        Send(screens, plat::WM_LBUTTONDOWN, 8 + 1, y);
        Send(screens, plat::WM_LBUTTONUP, 8 + 1, y);
        // The start of a line: the text's start or just after a blank.
        const int caret = box->mCursorPos;
        EXPECT_GT(caret, previous);
        // The caret must move forward from line to line and land at the text's start or just after
        // a blank. This shows that wrapping breaks only at blanks.
        EXPECT_TRUE(caret == 0 || words[static_cast<size_t>(caret - 1)] == ' ') << caret;
        previous = caret;
    }
    // Typing goes in at the caret.
    Type(screens, "X");
    // The caret was at the third line's start, which begins a word, so the inserted "X" is
    // followed by that word's "w".
    EXPECT_EQ(box->mString.substr(static_cast<size_t>(previous), 2), "Xw");

    // Far more text than the box shows: at the end the top line has scrolled away, and
    // back at the start it is the first again.
    for (int i = 0; i < 20; ++i) Type(screens, words);
    PressKey(screens, plat::VK_END);
    // GetCharAt(4, 4) gives the character at the box's first text position. It is past 0 only when
    // the top line has scrolled away.
    EXPECT_GT(box->GetCharAt(4, 4), 0);
    PressKey(screens, plat::VK_HOME);
    EXPECT_EQ(box->GetCharAt(4, 4), 0);
}

// The whole dialogue in real windows on SDL's in-memory video driver, with input put into
// the system's queue as a user would make it.
TEST(CrashReportWindowRunTest, UserSendsTheReportThroughTheWindows) {
    velmtest::OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
    ASSERT_TRUE(server.Listening());
    Velm::CrashReportData data = SampleData();
    data.submitHost = "127.0.0.1:" + std::to_string(server.Port());

    CrashReportDialog dialog(true, true);
    Velm::HTTPTransfer transfer;
    std::vector<std::string> seen;
    int frames = 0;
    CrashReportDialog::Window acted = CrashReportDialog::DONE;
    // The callback runs once per frame of the real windows. It records each window's size and
    // whether its first pixel is the face grey. Repeated records are dropped, so the error and
    // details windows, both 400x300 and grey, merge into one entry before the 240x64 progress
    // window.
    const bool ran = Velm::RunCrashReportWindows(dialog, data, transfer, [&](plat::Window& window) {
        ++frames;
        int width = 0;
        int height = 0;
        window.GetClientSize(&width, &height);
        std::vector<uint32_t> pixels;
        int shownWidth = 0;
        int shownHeight = 0;
        const bool shown = window.ReadBack(&pixels, &shownWidth, &shownHeight) && !pixels.empty();
        const std::string record = std::to_string(width) + "x" + std::to_string(height) +
                                   (shown && (pixels[0] & 0xFFFFFF) == 0xD4D0C8u ? " grey" : " not grey");
        if (seen.empty() || seen.back() != record) seen.push_back(record);
        // After 5000 frames a close event is sent, so a stuck run ends and fails the frame check
        // instead of hanging.
        if (frames > 5000) {
            // Something is stuck: close whatever is open so that the run ends.
            plat::SynthesizeWindowEvent(window, plat::SyntheticWindowEvent::Close);
            return;
        }
        // `acted` starts at DONE, so the first window is acted on at once, and after that each
        // window gets its input only once. In the details window the text is typed before the
        // click. The point (100, 280) lies inside the first button of the row, which spans x 8 to
        // 196 and y 268 to 292. The progress window gets no input and is left to finish the
        // upload.
        if (dialog.GetWindow() == acted) return;
        acted = dialog.GetWindow();
        if (acted == CrashReportDialog::DETAILS_WINDOW) plat::SynthesizeText("Crashed at start");
        if (acted != CrashReportDialog::PROGRESS_WINDOW) {
            // "Send Report", then "Continue": the first button of the row.
            plat::SynthesizeMouseMove(window, 100, 280);
            plat::SynthesizeButton(window, 1, true, 1, 100, 280);
            plat::SynthesizeButton(window, 1, false, 1, 100, 280);
        }
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(dialog.GetWindow(), CrashReportDialog::DONE);
    EXPECT_EQ(transfer.GetResult(), Velm::HTTPTransfer::RESULT_DONE);
    EXPECT_LE(frames, 5000);
    const std::vector<std::string> expected = {"400x300 grey", "240x64 grey"};
    EXPECT_EQ(seen, expected);

    Velm::CrashReportData sent = data;
    sent.userText = "Crashed at start";
    // The request the server received must match the builder's output for the typed text.
    EXPECT_EQ(server.Request(), Velm::BuildCrashReportRequest(sent, {}));
}

}  // namespace
