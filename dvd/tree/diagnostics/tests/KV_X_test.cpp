// Tests of the engine exception: domain names, messages, copies, debug lines and raise functions.
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

// The first character lands in the top byte: 'O', 'S', 'e', 'r' are 4F, 53, 65, 72 and give
// 0x4F536572. The value is therefore the same on every machine, whatever its byte order.
TEST(KV_X, FourCharacterCodesPutTheFirstCharacterHighest) {
    EXPECT_EQ(0x4F536572u, FourCharCode("OSer"));
    EXPECT_EQ(0x4F536572u, kDomainOS);
    EXPECT_EQ(0x44566572u, kDomainDVD);
    EXPECT_EQ(0x466F4174u, kDomainFont);
}

struct DomainRow {
    // Four characters and the terminating zero.
    const char code[5];
    const char* name;
    const char* shortName;
};

TEST(KV_X, DomainNamesTable) {
    // The long and short names do not cover the same domains: HDer has a long name of its own but
    // shares the short name of unknown codes. EDer and HLer get the same two names as zzzz, which
    // is no domain at all.
    const DomainRow rows[] = {
        {"OSer", "OS err", "OSErr"},
        {"KVer", "K.V. err", "KVErr"},
        {"TMer", "Tesmar err", "TesmarErr"},
        {"DVer", "DVD err", "DVDErr"},
        {"MFer", "File err", "FileErr"},
        {"HDer", "HD err", "UnknownErr"},
        {"EDer", "Unkown Error", "UnknownErr"},
        {"HLer", "Unkown Error", "UnknownErr"},
        {"zzzz", "Unkown Error", "UnknownErr"},
    };
    for (const DomainRow& row : rows) {
        EXPECT_STREQ(row.name, DomainName(FourCharCode(row.code))) << row.code;
        EXPECT_STREQ(row.shortName, DomainShortName(FourCharCode(row.code))) << row.code;
    }
}

TEST(KV_X, WhatIsTheDomainNameWithoutAMessage) {
    // The constructors write the debug lines, so capturing has to start before the objects are
    // made.
    debugcapture::Start();
    KV_X dvd(kDomainDVD, -16000);
    KV_X hd(kDomainHD, 5);
    // One line for each object, in the order they were made, with the long domain name and the
    // signed code.
    EXPECT_EQ("EXCEPTION: DVD err -16000\nEXCEPTION: HD err 5\n", debugcapture::Take());
    EXPECT_STREQ("DVD err", dvd.what());
    EXPECT_EQ(kDomainDVD, dvd.GetDomain());
    EXPECT_EQ(-16000, dvd.GetError());
    EXPECT_FALSE(dvd.IsFinal());
    EXPECT_EQ("", dvd.GetContext());
    EXPECT_STREQ("HD err", hd.what());
    EXPECT_STREQ("UnknownErr", DomainShortName(hd.GetDomain()));
}

TEST(KV_X, ConstructorsAndTheirDebugLines) {
    // The lambdas below capture this record by reference, so it has to live until the last row has
    // run.
    const TesmarMessage record(-48000, kDomainDVD, "Talquor Macros Uknown Error");
    struct Row {
        // A function rather than a finished object, so that the constructor runs between Start and
        // Take and its debug line belongs to its own row.
        std::function<KV_X()> make;
        uint32_t domain;
        int32_t code;
        const char* what;
        const char* line;
        const char* context;
    };
    // The debug line depends on the constructor. The default one writes none. Domain, code and
    // text give all three, text first. A text alone gets domain KV and code 2, but neither is in
    // its line. A record writes just its default text, and a context given with it is stored but
    // not written.
    const Row rows[] = {
        {[] { return KV_X(); }, kDomainOS, 0, "OS err", "", ""},
        {[] { return KV_X(kDomainTesmar, 7, std::string("bad tree")); }, kDomainTesmar, 7, "bad tree",
         "EXCEPTION: bad tree Tesmar err 7\n", ""},
        {[] { return KV_X(kDomainOS, -5, "no device"); }, kDomainOS, -5, "no device",
         "EXCEPTION: no device OS err -5\n", ""},
        {[] { return KV_X("plain text"); }, kDomainKV, 2, "plain text", "EXCEPTION: plain text\n", ""},
        {[&] { return KV_X(record); }, kDomainDVD, -48000, "Talquor Macros Uknown Error",
         "EXCEPTION: Talquor Macros Uknown Error\n", ""},
        {[&] { return KV_X(record, "menu 3"); }, kDomainDVD, -48000, "Talquor Macros Uknown Error",
         "EXCEPTION: Talquor Macros Uknown Error\n", "menu 3"},
    };
    for (const Row& row : rows) {
        debugcapture::Start();
        const KV_X error = row.make(); // built in place: no copy
        EXPECT_EQ(row.line, debugcapture::Take());
        EXPECT_EQ(row.domain, error.GetDomain());
        EXPECT_EQ(row.code, error.GetError());
        EXPECT_STREQ(row.what, error.what());
        EXPECT_EQ(row.context, error.GetContext());
        EXPECT_FALSE(error.IsFinal());
    }
}

// AppendMessage puts its text in front, with " : " between, so the latest text is read first: B,
// then A, then Z gives "Z : A : B".
TEST(KV_X, AppendMessagePutsTheNewTextFirstAndSetsFinal) {
    debugcapture::Start();
    KV_X withMessage(kDomainKV, 3, "B");
    withMessage.AppendMessage(std::string("A"));
    EXPECT_STREQ("A : B", withMessage.what());
    EXPECT_TRUE(withMessage.IsFinal());
    withMessage.AppendMessage(u"Z");
    EXPECT_STREQ("Z : A : B", withMessage.what());

    // Without a message the new text stands alone. The domain name that what() would have given is
    // not joined to it.
    KV_X without(kDomainKV, 3);
    without.AppendMessage(std::string("only"));
    EXPECT_STREQ("only", without.what());
    EXPECT_TRUE(without.IsFinal());

    KV_X emptyMessage(kDomainKV, 3, "");
    EXPECT_STREQ("", emptyMessage.what()); // a message is set, though empty
    emptyMessage.AppendMessage(std::string("new"));
    EXPECT_STREQ("new", emptyMessage.what());
    debugcapture::Take();
}

TEST(KV_X, MessagesAreKeptInTheAnsiCodePage) {
    KV_X error;
    // Bytes above 0x7F come back unchanged, although the 8-bit form passes through the 16-bit one:
    // 0x80 becomes the euro sign and then 0x80 again.
    error.SetMessage(std::string("caf\xE9 \x80"));
    EXPECT_STREQ("caf\xE9 \x80", error.what());
    error.SetMessage(u"\u00FCber");
    // The literal is split because 'b' and 'e' are hex digits and would otherwise be read as part
    // of the \xFC escape. The '5' after \x80 below is split off for the same reason.
    EXPECT_STREQ("\xFC"
                 "ber",
                 error.what());
    // Units above 0xFF keep the message: the euro sign is 0x80 in code page 1252, and a character
    // the code page lacks becomes '?'.
    error.SetMessage(u"My Movie \u2013 \u20AC5 \u65E5");
    EXPECT_STREQ("My Movie \x96 \x80"
                 "5 ?",
                 error.what());
    error.SetFinal(true);
    EXPECT_TRUE(error.IsFinal());
    error.SetDomain(kDomainFile);
    error.SetError(-16019);
    error.SetContext("C:\\a.vob");
    EXPECT_EQ(kDomainFile, error.GetDomain());
    EXPECT_EQ(-16019, error.GetError());
    EXPECT_EQ("C:\\a.vob", error.GetContext());
}

// Copy construction and assignment treat the context differently: a copy starts without one, while
// an assigned object keeps the one it had. Message, domain, code and the final mark are taken
// over.
TEST(KV_X, CopyDropsTheContext) {
    const TesmarMessage record(-48000, kDomainDVD, "Talquor Macros Uknown Error");
    debugcapture::Start();
    KV_X original(record, "title 1");
    EXPECT_EQ("EXCEPTION: Talquor Macros Uknown Error\n", debugcapture::Take());
    original.SetFinal(true);

    // Capturing starts afresh, so a line found below could come only from the copy.
    debugcapture::Start();
    const KV_X copy(original);
    EXPECT_EQ("", debugcapture::Take()); // copies write no debug line
    EXPECT_EQ("", copy.GetContext());
    EXPECT_STREQ("Talquor Macros Uknown Error", copy.what());
    EXPECT_EQ(kDomainDVD, copy.GetDomain());
    EXPECT_EQ(-48000, copy.GetError());
    EXPECT_TRUE(copy.IsFinal());

    KV_X target;
    target.SetMessage(std::string("old"));
    target.SetContext("kept");
    // A default exception has domain OS and no message, so after the assignment what() falls back
    // to "OS err" and does not show "old".
    KV_X plain;
    target = plain; // the source has no message: the target's is cleared
    EXPECT_STREQ("OS err", target.what());
    EXPECT_EQ("kept", target.GetContext());
    // The source has the context "title 1", yet the target still shows its own afterwards.
    target = original;
    EXPECT_STREQ("Talquor Macros Uknown Error", target.what());
    EXPECT_TRUE(target.IsFinal());
    EXPECT_EQ("kept", target.GetContext());
}

// Subclasses override the virtual operations; the 8-bit forms and AppendMessage go through them.
class RecordingError : public KV_X {
public:
    using KV_X::SetMessage;
    void SetFinal(bool final) override {
        ++setFinalCalls;
        KV_X::SetFinal(final);
    }
    // Overriding this form hides the base class's other SetMessage forms, so the using declaration
    // above is needed for the 8-bit calls in the test to compile.
    void SetMessage(const std::u16string& message) override {
        ++wideSetCalls;
        KV_X::SetMessage(message);
    }
    int setFinalCalls = 0;
    int wideSetCalls = 0;
};

// A subclass that overrides just the 16-bit SetMessage and SetFinal still sees the calls made
// through the 8-bit forms. The counters would stay at 0 if those wrote the fields directly.
TEST(KV_X, NarrowFormsGoThroughTheVirtualWideForms) {
    RecordingError error;
    error.SetMessage(std::string("x"));
    EXPECT_EQ(1, error.wideSetCalls);
    error.AppendMessage(std::string("y"));
    EXPECT_EQ(1, error.setFinalCalls);
    KV_X& base = error;
    EXPECT_STREQ("y : x", base.what());
}

struct RaiseRow {
    const char* name;
    std::function<void()> raise;
    uint32_t domain;
    int32_t code;
    const char* what;
};

TEST(KV_X, RaiseFunctionsTable) {
    // Static, so that the lambda in the table can use it without a capture.
    static const TesmarMessage record(-48000, kDomainDVD, "Talquor Macros Uknown Error");
    const RaiseRow rows[] = {
        {"ThrowOSErr", [] { ThrowOSErr(-9990); }, kDomainOS, -9990, "OS err"},
        {"ThrowOSErrMsg", [] { ThrowOSErrMsg(5, "gone"); }, kDomainOS, 5, "gone"},
        {"ThrowKVErr", [] { ThrowKVErr(1); }, kDomainKV, 1, "K.V. err"},
        {"ThrowKVErrMsg", [] { ThrowKVErrMsg(1, "null"); }, kDomainKV, 1, "null"},
        {"ThrowDVDErr", [] { ThrowDVDErr(-16000); }, kDomainDVD, -16000, "DVD err"},
        {"ThrowDVDErrMsg", [] { ThrowDVDErrMsg(-16000, "bad"); }, kDomainDVD, -16000, "bad"},
        {"ThrowTesmarMessage", [] { ThrowTesmarMessage(record); }, kDomainDVD, -48000,
         "Talquor Macros Uknown Error"},
        {"ThrowIfEditError", [] { ThrowIfEditError(-3, "edit"); }, kDomainEdit, -3, "edit"},
    };
    for (const RaiseRow& row : rows) {
        debugcapture::Start();
        try {
            row.raise();
            // Reached only when the function comes back without throwing, which would otherwise
            // pass unnoticed because the checks are in the handler.
            ADD_FAILURE() << row.name << " returned";
        } catch (const KV_X& error) {
            EXPECT_EQ(row.domain, error.GetDomain()) << row.name;
            EXPECT_EQ(row.code, error.GetError()) << row.name;
            EXPECT_STREQ(row.what, error.what()) << row.name;
        }
        // rfind with position 0 looks at the very start of the text, so a result of 0 means the
        // output begins with the prefix. The rest of the line differs by function and is not
        // compared.
        EXPECT_EQ(0u, debugcapture::Take().rfind("EXCEPTION: ", 0)) << row.name;
    }
}

TEST(KV_X, RaisedWithContextKeepsIt) {
    const TesmarMessage record(-1, kDomainTesmar, "t");
    debugcapture::Start();
    try {
        // Copying an exception drops its context, so the context arrives only if no copy is made
        // on the way. That is also why the handler catches by reference.
        ThrowTesmarMessageWithContext(record, "chapter 2");
    } catch (const KV_X& error) {
        EXPECT_EQ("chapter 2", error.GetContext());
    }
    debugcapture::Take();
}

// Code 0 means no error: the function returns without building an exception, so no debug line is
// written either. A nonzero code throws, as the table above shows for -3.
TEST(KV_X, EditErrorZeroReturns) {
    debugcapture::Start();
    EXPECT_NO_THROW(ThrowIfEditError(0, "nothing"));
    EXPECT_EQ("", debugcapture::Take());
}

TEST(KV_X, MessageRecordsCopy) {
    const TesmarMessage record(-48000, kDomainDVD, "Talquor Macros Uknown Error");
    TesmarMessage copy(record);
    EXPECT_EQ(-48000, copy.GetCode());
    EXPECT_EQ(kDomainDVD, copy.GetDomain());
    EXPECT_EQ(record.GetDefaultText(), copy.GetDefaultText());
    // Starts with a different code, domain and text, so the code read back can only have come from
    // the assignment.
    TesmarMessage other(1, kDomainKV, "x");
    other = record;
    EXPECT_EQ(-48000, other.GetCode());
}

} // namespace
