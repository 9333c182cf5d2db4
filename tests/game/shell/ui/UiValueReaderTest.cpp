#include "game/shell/ui/UiValueReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/util/IniFile.h"
#include "platform/DebugOutput.h"
#include "tests/resources/base/WholeNumberEdges.h"

namespace {

// The UI files' numbers against the edges of the strict reader: a number as an int key and
// as a colour key, each read, or reported with the file, section and key and given its
// default. The value is trimmed first, so the rows with blanks around the number, and the
// empty one (a key without a value keeps its default silently), are the reader's own.
TEST(UiValueReaderTest, NumbersAndColoursHoldTheEdgesOfTheStrictReader) {
    const std::string origin = "ui/test.txt";
    const std::string sectionName = "E";
    for (const wholenumbertest::Edge& e : wholenumbertest::Edges()) {
        const std::string text = e.text;
        if (text.empty() || text.front() == ' ' || text.back() == ' ') continue;
        SCOPED_TRACE(text);
        IniFile_t file;
        const std::string ini = "[E]\r\nN=" + text + "\r\n";
        file.Parse(ini.data(), ini.size(), true, origin);
        const struct {
            const char* kind;
            bool colour;
            const wholenumbertest::Reading& expected;
            int defaultValue;
            const char* outOfRange;
        } kKeys[] = {{"int", false, e.asInt, 7, "out of range -2147483648..2147483647"},
                     {"colour", true, e.as32Bits, 0, "out of range of 32 bits"}};
        for (const auto& k : kKeys) {
            SCOPED_TRACE(k.kind);
            Velm::UiValueReader in(file.GetSection("E"), origin, sectionName);
            std::string log;
            int value = 0;
            {
                plat::CapturedDebugOutput captured;
                value = k.colour ? in.Colour("N") : in.Int("N", k.defaultValue);
                log = captured.Text();
            }
            const std::string report = "ui/test.txt [E] key \"N\" = \"" + text + "\": ";
            switch (k.expected.read) {
                case Velm::WholeNumber::Read:
                    EXPECT_EQ(value, k.expected.value);
                    EXPECT_FALSE(in.Failed());
                    EXPECT_EQ(log, "");
                    break;
                case Velm::WholeNumber::NotANumber:
                    EXPECT_EQ(value, k.defaultValue);
                    EXPECT_TRUE(in.Failed());
                    EXPECT_NE(log.find(report + "not a number"), std::string::npos) << log;
                    break;
                case Velm::WholeNumber::BeyondRange:
                    EXPECT_EQ(value, k.defaultValue);
                    EXPECT_TRUE(in.Failed());
                    EXPECT_NE(log.find(report + k.outOfRange), std::string::npos) << log;
                    break;
            }
        }
    }
}

}  // namespace
