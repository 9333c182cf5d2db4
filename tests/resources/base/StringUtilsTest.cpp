/*
 * Checks the StringUtils helpers and the CriticalSection lock. The whole-number test runs the
 * shared edge table through ReadWholeNumber with each range and through the StringToInt and
 * StringTo32Bits wrappers, which must agree. Other tests pin number formatting, case and trim
 * helpers, wide conversions, ratio reduction and DirectX error names. The last test runs two
 * threads through nested locks.
 */
#include "resources/base/CriticalSection.h"
#include "resources/base/StringUtils.h"
#include "tests/resources/base/WholeNumberEdges.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace {

TEST(StringUtils, WholeNumbersHoldTheEdges) {
    for (const wholenumbertest::Edge& e : wholenumbertest::Edges()) {
        SCOPED_TRACE(e.text);
        const struct {
            Velm::WholeRange range;
            bool (*reader)(const std::string&, int*);
            const wholenumbertest::Reading& expected;
        } kReaders[] = {{Velm::WholeRange::Int, &Velm::StringToInt, e.asInt},
                        {Velm::WholeRange::Bits32, &Velm::StringTo32Bits, e.as32Bits}};
        for (const auto& r : kReaders) {
            SCOPED_TRACE(r.range == Velm::WholeRange::Int ? "int" : "32 bits");
            // value starts at 99 before each call, so the test sees that a refused text overwrites
            // it with 0 rather than leaving it unchanged.
            const bool read = r.expected.read == Velm::WholeNumber::Read;
            int value = 99;
            EXPECT_EQ(Velm::ReadWholeNumber(e.text, r.range, &value), r.expected.read);
            EXPECT_EQ(value, read ? r.expected.value : 0);
            value = 99;
            EXPECT_EQ(r.reader(e.text, &value), read);
            EXPECT_EQ(value, read ? r.expected.value : 0);
        }
    }
}

TEST(StringUtils, StringToDouble) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Exponents and a second point are refused, and so is an empty text. A lone '.' or '-' is
    // accepted as 0. On refusal the value is also set to 0.
    const Case cases[] = {
            {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"1e3", false, 0},   {".", true, 0},
            {"", false, 0},       {"12", true, 12},     {"1.2.3", false, 0}, {"-", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = 99;
        EXPECT_EQ(Velm::StringToDouble(c.text, &v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST(StringUtils, FormatThousands) {
    struct Case {
        int value;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {100000, "100,000"}, {1234567, "1,234,567"}};
    for (const Case& c : cases) EXPECT_EQ(Velm::FormatThousands(c.value), c.text);
}

TEST(StringUtils, FormatStringGrowsPastTheSmallBuffer) {
    EXPECT_EQ(Velm::FormatString("%d-%s", 7, "x"), "7-x");
    const std::string long_(5000, 'z');
    // 5000 characters plus brackets shows that the whole formatted text comes back however long it
    // is.
    EXPECT_EQ(Velm::FormatString("<%s>", long_.c_str()), "<" + long_ + ">");
}

TEST(StringUtils, CaseTrimAndSearch) {
    EXPECT_EQ(Velm::StringToUpper("abC1"), "ABC1");
    EXPECT_EQ(Velm::StringToLower("AbC1"), "abc1");
    // Bytes above 0x7F pass unchanged and never reach toupper as negative values.
    EXPECT_EQ(Velm::StringToUpper("\xE9t\xE9"), "\xE9T\xE9");
    EXPECT_EQ(Velm::TrimString(" \t a b \r\n"), "a b");
    EXPECT_EQ(Velm::TrimString("   "), "");
    // Returns the index of the first match or -1. An empty needle matches at 0 in non-empty text,
    // but an empty text gives -1 even for an empty needle.
    EXPECT_EQ(Velm::FindNoCase("Hello World", "WORLD"), 6);
    EXPECT_EQ(Velm::FindNoCase("abc", ""), 0);
    EXPECT_EQ(Velm::FindNoCase("", ""), -1);
    EXPECT_EQ(Velm::FindNoCase("abc", "abcd"), -1);
}

TEST(StringUtils, WideConversions) {
    EXPECT_EQ(Velm::StringToWideString("\xE9"), std::wstring(1, wchar_t(0xE9)));
    EXPECT_EQ(Velm::WideStringToString(std::wstring(1, wchar_t(0xE9)) + L"a"),
              "\xE9"
              "a");
    // A character above 0xFF, here 0x20AC, makes the conversion return an empty string.
    EXPECT_EQ(Velm::WideStringToString(std::wstring(1, wchar_t(0x20AC))), "");
}

TEST(StringUtils, RatioIsReduced) {
    struct Case {
        int n, d, rn, rd;
    };
    // Both parts are divided by their greatest common divisor: 1024 and 768 share 256, which gives
    // 4/3.
    const Case cases[] = {{1024, 768, 4, 3}, {1280, 1024, 5, 4}, {800, 600, 4, 3}, {7, 7, 1, 1}};
    for (const Case& c : cases) {
        Velm::Ratio r;
        r.Set(c.n, c.d);
        EXPECT_EQ(r.mNumerator, c.rn);
        EXPECT_EQ(r.mDenominator, c.rd);
    }
    EXPECT_EQ(Velm::Ratio().mNumerator, 1);
}

TEST(StringUtils, DirectXErrorNames) {
    EXPECT_EQ(Velm::GetDirectXErrorName(static_cast<long>(0x887601C2u)), "DDERR_SURFACELOST");
    EXPECT_EQ(Velm::GetDirectXErrorName(static_cast<long>(0x80070057u)), "DDERR_INVALIDPARAMS");
    EXPECT_EQ(Velm::GetDirectXErrorName(static_cast<long>(0x88780096u)), "DSERR_BUFFERLOST");
    EXPECT_EQ(Velm::GetDirectXErrorName(static_cast<long>(0x887602BCu)), "D3DERR_BADMAJORVERSION");
    // Codes with no name come back as their value in hexadecimal digits without a prefix, so
    // 0x12345 gives 12345.
    EXPECT_EQ(Velm::GetDirectXErrorName(0x12345), "12345");
}

// Each iteration locks cs twice in the same thread, which must not deadlock. All 10000 increments
// from each thread must survive, giving 20000.
TEST(CriticalSection, ReentrantAndExclusive) {
    Velm::CriticalSection cs;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            Velm::CritSectLock outer(cs);
            Velm::CritSectLock inner(cs);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

}  // namespace
