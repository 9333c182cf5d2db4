// The command line: demo recording and playback, screen-saver mode, the
// working folder and the crash test.

#include "app/VelmAppBase.h"
#include "platform/TextEncoding.h"
#include "resources/base/Paths.h"

namespace Velm {

void VelmAppBase::ReadCommandLine() {
    mCmdLineParsed = true;
    const std::string& line = mCommandLine;
    size_t nameEnd;
    if (!line.empty() && line[0] == '"') {
        nameEnd = line.find('"', 1);
        if (nameEnd == std::string::npos) return;
    } else {
        nameEnd = 0;
    }
    const size_t space = line.find(' ', nameEnd);
    if (space == std::string::npos) return;
    ParseCommandLine(line.substr(space + 1));
}

void VelmAppBase::ParseCommandLine(const std::string& text) {
    std::string name;
    std::string value;
    bool valueMode = false;
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool endOfParam = false;
        if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            endOfParam = true;
        } else if (c == '=') {
            valueMode = true;
        } else if (valueMode) {
            value += c;
        } else {
            name += c;
        }
        if (endOfParam || i + 1 == text.size()) {
            if (!name.empty()) HandleCmdLineParam(name, value);
            name.clear();
            value.clear();
            valueMode = false;
        }
    }
}

// Each parameter only sets state for later start-up code, so the order of parameters matters only
// where two set the same field: the later one wins.
void VelmAppBase::HandleCmdLineParam(const std::string& name, const std::string& value) {
    int number = 0;
    if (name == "-play") {
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-recnum") {
        StringToInt(value, &number);
        // A value of zero or less keeps 5 files. The new file is numbered one past the highest
        // existing one; for example, with prefix3..prefix7 present it records prefix8.dmo. Once
        // the count of matching files reaches the keep value, the lowest-numbered one is deleted.
        const int keep = number > 0 ? number : 5;
        const int n = FindNumberedDemoFiles(mDemoPrefix, keep, true);
        mDemoFileName = DemoPathOf(FormatString("%s%d.dmo", mDemoPrefix.c_str(), n + 1));
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-playnum") {
        StringToInt(value, &number);
        // Counts back from the newest file: a value of 1 or less plays the highest number. With a
        // value of 3 and prefix7.dmo as the highest, back is 2 and it plays prefix5.dmo.
        const int back = number - 1 > 0 ? number - 1 : 0;
        const int n = FindNumberedDemoFiles(mDemoPrefix, back, false);
        mDemoFileName = DemoPathOf(FormatString("%s%d.dmo", mDemoPrefix.c_str(), n - back));
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-record") {
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-demofile") {
        // This sets only the file name; without -play or -record nothing is played or recorded.
        mDemoFileName = DemoPathOf(value);
    } else if (name == "-crash") {
        RequestCrashReport();
    } else if (name == "-screensaver") {
        mIsScreenSaver = true;
    } else if (name == "-changedir") {
        mChangeDirTo = value;
    } else {
        // Any unrecognised name ends the program with exit code 1 right after the popup.
        Popup(GetStringWithDefault("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") +
              plat::SystemText(name));
        RestoreDisplayAndExit(1);
    }
}

}  // namespace Velm
