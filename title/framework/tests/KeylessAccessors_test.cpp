// Key-less accessors: the null-terminated text setters reach the counted ones, and the shared in-place
// arithmetic reads, then writes, through the object's own typed operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/framework/AccessInterfaces.h"

namespace {

// One numeric value with every read and write recorded; reads fail with the code it is given.
class RecordingValue : public Lumaret::Implementation::SimpleAccessorActions,
                       public Lumaret::Access::Write::String,
                       public Lumaret::Access::Write::WString {
public:
    using Lumaret::Access::Write::String::Set;
    using Lumaret::Access::Write::WString::Set;

    // When not 0, GetInteger and GetReal log the call and return this code without touching the
    // output.
    int32_t readFailure = 0;
    int32_t integer = 0;
    double real = 0;
    // The calls in the order they arrived, with their arguments for the setters; the tests compare
    // it to prove both the order and the absence of writes.
    std::vector<std::string> calls;

    // The kinds these tests do not use answer 130 and are not logged.
    int32_t GetBoolean(bool*) override { return 130; }
    int32_t GetInteger(int32_t* out) override {
        calls.push_back("GetInteger");
        if (readFailure != 0) return readFailure;
        *out = integer;
        return 0;
    }
    int32_t GetReal(double* out) override {
        calls.push_back("GetReal");
        if (readFailure != 0) return readFailure;
        *out = real;
        return 0;
    }
    int32_t GetIdentifier(Lumaret::Guid*) override { return 130; }
    int32_t GetAlias(const char**) override { return 130; }
    int32_t GetOpaque(int32_t*) override { return 130; }
    int32_t SetBoolean(bool) override { return 130; }
    int32_t SetInteger(int32_t value) override {
        calls.push_back("SetInteger " + std::to_string(value));
        integer = value;
        return 0;
    }
    int32_t SetReal(double value) override {
        // std::to_string prints a double with six decimals, so 10.0 is logged as "SetReal
        // 10.000000".
        calls.push_back("SetReal " + std::to_string(value));
        real = value;
        return 0;
    }
    int32_t SetIdentifier(Lumaret::Guid) override { return 130; }
    int32_t SetAlias(const char*) override { return 130; }
    int32_t SetOpaque(int32_t) override { return 130; }
    // Logs the length it was handed and whether the pointer was null, not the text itself.
    int32_t Set(int32_t length, const char* text) override {
        calls.push_back("Set " + std::to_string(length) + (text != nullptr ? " text" : " null"));
        return 0;
    }
    int32_t Set(int32_t length, const char16_t* text) override {
        calls.push_back("WSet " + std::to_string(length) + (text != nullptr ? " text" : " null"));
        return 0;
    }
};

// The length counts the terminator: "abcde" gives 6 and an empty text gives 1. A null pointer
// gives 0, which keeps it distinct from an empty text.
TEST(KeylessAccessors, TextSettersPassTheLengthWithTheTerminator) {
    RecordingValue value;
    EXPECT_EQ(value.Set("abcde"), 0);
    // The cast chooses the overload; a bare nullptr would fit the narrow and the wide setter
    // equally well.
    EXPECT_EQ(value.Set(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(value.Set(u"abcde"), 0);
    EXPECT_EQ(value.Set(u""), 0);
    EXPECT_EQ(value.Set(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_EQ(value.calls, (std::vector<std::string>{"Set 6 text", "Set 0 null", "WSet 6 text", "WSet 1 text",
                                                     "WSet 0 null"}));
}

// Whatever code the read returns comes back unchanged, and the setter is not reached.
TEST(KeylessAccessors, ArithmeticReturnsAReadFailureAndWritesNothing) {
    for (int32_t failure : {-1, 130, 120}) {
        // A new object for each code, so the log starts empty and the four entries below belong to
        // this round alone.
        RecordingValue value;
        value.readFailure = failure;
        EXPECT_EQ(value.AddInteger(3), failure);
        EXPECT_EQ(value.AddReal(1.5), failure);
        EXPECT_EQ(value.MultiplyInteger(2), failure);
        EXPECT_EQ(value.MultiplyReal(2.5), failure);
        // One read for each of the four operations and no Set entry.
        EXPECT_EQ(value.calls, (std::vector<std::string>{"GetInteger", "GetReal", "GetInteger", "GetReal"}));
    }
}

TEST(KeylessAccessors, ArithmeticWritesTheResultBackThroughTheTypedSetters) {
    RecordingValue value;
    value.real = 4.0;
    value.integer = 5;
    EXPECT_EQ(value.MultiplyReal(2.5), 0);
    EXPECT_EQ(value.real, 10.0);
    EXPECT_EQ(value.AddInteger(3), 0);
    EXPECT_EQ(value.integer, 8);
    // The largest 32-bit value: adding 1 must succeed with code 0 and store the smallest one,
    // -2147483648.
    value.integer = 2147483647;
    EXPECT_EQ(value.AddInteger(1), 0);
    EXPECT_EQ(value.integer, -2147483647 - 1) << "integer sums wrap in 32 bits";
    // The first two entries come from MultiplyReal, the first operation run, and show the read
    // before the write.
    EXPECT_EQ(value.calls[0], "GetReal");
    EXPECT_EQ(value.calls[1], "SetReal 10.000000");
}

} // namespace
