/*
 * Checks both message forms exchanged with the box helper. A request must survive EncodeBoxRequest
 * then DecodeBoxRequest with every field intact. DecodeBoxRequest must refuse every strict prefix
 * of a request, each malformed request and a request with anything after it. The helper's text
 * output, whether whole, cut short, malformed or ended by the X library, must be read by
 * DecodeBoxAnswer into the right kind of answer. A request is a run of length-prefixed netstrings
 * (length, colon, bytes, comma), as the junk cases show; an answer is a line such as "answer 7\n".
 */
#include "platform/BoxRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each field holds a value that is hard to encode: a caption with a space, a text with line ends,
// a colon, commas, a two-byte UTF-8 character and an embedded NUL, and buttons whose labels hold a
// comma or nothing.
plat::BoxRequest SampleRequest() {
    plat::BoxRequest request;
    request.flags = 0x10;
    // Any bytes may stand in the texts, the netstrings' own marks too.
    request.caption = "FATAL ERROR";
    // The NUL is appended as a char because a string literal would stop at it; it proves the
    // text's length, not a terminator, carries it through.
    request.text = std::string("line 1\nline 2: 3,4 \xC3\xA9") + '\0' + "end";
    // The last button has an empty label and a negative id, so empty fields and signed numbers
    // must both survive the trip.
    request.buttons = {{2, 1, "OK"}, {1, 2, "Cancel, not OK"}, {0, -7, ""}};
    request.owner = 0x1C00005;
    return request;
}

TEST(BoxRequestTest, ARequestComesBackAsItWasSent) {
    const plat::BoxRequest sent = SampleRequest();
    const std::optional<plat::BoxRequest> back = plat::DecodeBoxRequest(plat::EncodeBoxRequest(sent));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->flags, sent.flags);
    EXPECT_EQ(back->caption, sent.caption);
    EXPECT_EQ(back->text, sent.text);
    // An ASSERT, not an EXPECT: the loop below indexes back->buttons by sent's size and would read
    // past its end if the counts differed.
    ASSERT_EQ(back->buttons.size(), sent.buttons.size());
    for (size_t i = 0; i < sent.buttons.size(); ++i) {
        EXPECT_EQ(back->buttons[i].flags, sent.buttons[i].flags);
        EXPECT_EQ(back->buttons[i].id, sent.buttons[i].id);
        EXPECT_EQ(back->buttons[i].label, sent.buttons[i].label);
    }
    EXPECT_EQ(back->owner, sent.owner);
}

// Every cut from 0 (the empty string) to one byte short of the whole must fail, so the decoder
// never accepts a request that stops between or inside fields.
TEST(BoxRequestTest, APartOrJunkIsNoRequest) {
    const std::string whole = plat::EncodeBoxRequest(SampleRequest());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(plat::DecodeBoxRequest(whole.substr(0, cut)).has_value());
    }
    // Each entry is well formed up to a single fault; per the entries' comments the fields run
    // flags, caption, text, button count, the buttons, then the owner.
    const char* const kJunk[] = {
            "",
            "x",
            "99999999999:a,",       // a length past the end
            "1:0,0:,0:,1:1,",       // a button announced, none sent
            "1:0,0:,0:,2:99,",      // more buttons than a box has
            "1:0,0:,0:,1:0,1:0x,",  // a number that is no number
            "1:0,0:,0:,0:,",        // an empty count
            "1:0,0:,0:,1:0,",       // no owner
            "1:0,0:,0:,1:0,2:-1,",  // an owner that is no window
    };
    for (const char* junk : kJunk) {
        SCOPED_TRACE(junk);
        EXPECT_FALSE(plat::DecodeBoxRequest(junk).has_value());
    }
    // A valid request followed by one more netstring is refused, so the decoder must use up
    // exactly the whole input.
    EXPECT_FALSE(plat::DecodeBoxRequest(whole + "1:0,").has_value());
}

plat::BoxAnswer Answer(plat::BoxAnswer::Kind kind, int buttonId, unsigned long time, const std::string& why) {
    plat::BoxAnswer answer;
    answer.kind = kind;
    answer.buttonId = buttonId;
    answer.time = time;
    answer.why = why;
    return answer;
}

// Each case pairs what the helper may have written with what DecodeBoxAnswer must make of it;
// buttonId and time are checked only for Answered.
TEST(BoxRequestTest, TheHelpersAnswerIsRead) {
    using Kind = plat::BoxAnswer::Kind;
    struct Case {
        const char* why;
        std::string output;
        Kind kind;
        int buttonId;
        unsigned long time;  // of the answer, when answered
    };
    // 4294967295 is the largest 32-bit value and decodes; 4294967296 is one past it and gives
    // NoAnswer. A line without its final line end gives NoAnswer, so only a complete line counts.
    // Output that begins with kBoxLostLine stays Lost even when a "failed" line follows it.
    const Case kCases[] = {
            {"a button", plat::EncodeBoxAnswer(Answer(Kind::Answered, 7, 0, "")), Kind::Answered, 7, 0},
            {"a button at a time", plat::EncodeBoxAnswer(Answer(Kind::Answered, 7, 123456, "")), Kind::Answered, 7,
             123456},
            // The server's time is 32 bits wide.
            {"at the last time before the clock wraps",
             plat::EncodeBoxAnswer(Answer(Kind::Answered, 2, 4294967295ul, "")), Kind::Answered, 2, 4294967295ul},
            {"closed without one", "answer -1\n", Kind::Answered, -1, 0},
            {"closed at a time", "answer -1 99\n", Kind::Answered, -1, 99},
            {"not shown", plat::EncodeBoxAnswer(Answer(Kind::Failed, -1, 0, "no\nfont")), Kind::Failed, -1, 0},
            {"the X library ended it", plat::kBoxLostLine, Kind::Lost, -1, 0},
            {"its report before the helper's last word", std::string(plat::kBoxLostLine) + "failed x\n", Kind::Lost, -1,
             0},
            {"killed: nothing said", "", Kind::NoAnswer, -1, 0},
            {"killed while it wrote", "answer 7", Kind::NoAnswer, -1, 0},
            {"killed while it wrote the time", "answer 7 12", Kind::NoAnswer, -1, 0},
            {"junk", "answer seven\n", Kind::NoAnswer, -1, 0},
            {"a time that is no number", "answer 7 soon\n", Kind::NoAnswer, -1, 0},
            {"a time past 32 bits", "answer 7 4294967296\n", Kind::NoAnswer, -1, 0},
            {"a time below 0", "answer 7 -5\n", Kind::NoAnswer, -1, 0},
            {"an empty time", "answer 7 \n", Kind::NoAnswer, -1, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        const plat::BoxAnswer answer = plat::DecodeBoxAnswer(c.output);
        EXPECT_EQ(answer.kind, c.kind);
        if (c.kind == Kind::Answered) {
            EXPECT_EQ(answer.buttonId, c.buttonId);
            EXPECT_EQ(answer.time, c.time);
        }
    }
    // An answer without a time keeps the line older helpers wrote.
    EXPECT_EQ(plat::EncodeBoxAnswer(Answer(Kind::Answered, 7, 0, "")), "answer 7\n");
    // After a round trip, the line end inside why comes back as a space.
    EXPECT_EQ(plat::DecodeBoxAnswer(plat::EncodeBoxAnswer(Answer(Kind::Failed, -1, 0, "no\nfont"))).why, "no font");
}

}  // namespace
