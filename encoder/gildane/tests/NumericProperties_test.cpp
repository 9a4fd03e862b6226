// Tests of the integer, real and boolean properties: the range rule, data of odd lengths, the
// listener, clones.
#include "encoder/gildane/properties/BooleanProperty.h"
#include "encoder/gildane/properties/NumericProperties.h"
#include "encoder/gildane/tests/GildaneTestServices.h"

#include <gtest/gtest.h>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;

// Makes integer and real properties on the fixture's services. The caller owns the reference
// returned and must release it.
class NumericPropertyTest : public GildaneTest {
protected:
    CIntegerProperty* Integer(uint32_t type, uint32_t value, uint32_t minimum, uint32_t maximum,
                              IVPropertyListener* listener = nullptr) {
        CIntegerProperty* property = CIntegerProperty::Create("Width", "Picture width", 0, 400, type, 0,
                                                              value, minimum, maximum, services_, listener);
        // An EXPECT because an ASSERT needs a function that returns void; a failed Create is
        // reported here and the null pointer still goes to the caller.
        EXPECT_NE(property, nullptr);
        return property;
    }
    CRealProperty* Real(uint32_t type, double value, double minimum, double maximum,
                        IVPropertyListener* listener = nullptr) {
        CRealProperty* property = CRealProperty::Create("Quality", nullptr, 0, 404, type, 3.0, value, minimum,
                                                        maximum, services_, listener);
        EXPECT_NE(property, nullptr);
        return property;
    }
    static uint32_t Value(IVIntegerProperty* property) {
        // The preset shows when GetValue writes nothing: the caller then gets 0xDEAD back.
        uint32_t value = 0xDEAD;
        property->GetValue(&value);
        return value;
    }
};

// One row per behaviour of the range rule: the property is made with (type, initial, min, max),
// then one value is set through SetValue or as raw bytes through SetData.
TEST_F(NumericPropertyTest, RangesCountOnlyWithBothBoundsNonzero) {
    struct Row {
        const char* what;
        uint32_t type;
        uint32_t minimum;
        uint32_t maximum;
        uint32_t value; // through SetValue
        int rawLength;  // > 0: through SetData with that many bytes of value instead
        VResult result;
        uint32_t readBack; // GetValue afterwards (initial value 16)
    };
    // In the signed rows the initial 16 lies above the maximum 10 and is brought down to it, so a
    // refusal reads back 10. Taken as unsigned, a minimum of -10 is 4294967286 and lies above the
    // maximum, so no value can satisfy both bounds: 0 and 5 are too small and -10 is too large,
    // while the initial 16 stays as it is. Eight raw bytes are stored without a range check, but
    // they are no 32-bit value, so GetValue writes nothing.
    const Row rows[] = {
        {"no range with minimum 0", kVUInt32, 0, 4095, 5000, 0, kVOk, 5000},
        {"no range with minimum 0, raw", kVUInt32, 0, 4095, 5000, 4, kVOk, 5000},
        {"above the maximum", kVUInt32, 16, 2000, 2001, 0, kVValueOutOfRange, 16},
        {"the minimum", kVUInt32, 16, 2000, 16, 0, kVOk, 16},
        {"the maximum", kVUInt32, 16, 2000, 2000, 0, kVOk, 2000},
        {"above the maximum, raw", kVUInt32, 16, 2000, 2001, 4, kVValueOutOfRange, 16},
        {"signed below the minimum", kVInt32, uint32_t(-10), 10, uint32_t(-11), 0, kVValueOutOfRange, 10},
        {"signed minimum", kVInt32, uint32_t(-10), 10, uint32_t(-10), 0, kVOk, uint32_t(-10)},
        {"signed below, raw", kVInt32, uint32_t(-10), 10, uint32_t(-11), 4, kVValueOutOfRange, 10},
        {"unsigned with a negative minimum: 0", kVUInt32, uint32_t(-10), 10, 0, 0, kVValueOutOfRange, 16},
        {"unsigned with a negative minimum: 5", kVUInt32, uint32_t(-10), 10, 5, 0, kVValueOutOfRange, 16},
        {"unsigned with a negative minimum: -10", kVUInt32, uint32_t(-10), 10, uint32_t(-10), 0,
         kVValueOutOfRange, 16},
        {"a byte above the range", kVUInt8, 1, 100, 200, 1, kVValueOutOfRange, 16},
        {"a byte inside", kVUInt8, 1, 100, 50, 1, kVOk, 50},
        {"a 16-bit value", kVUInt16, 1, 1000, 999, 2, kVOk, 999},
        {"eight bytes are not compared", kVUInt32, 16, 2000, 9999, 8, kVOk, 0xDEAD},
    };
    for (const Row& row : rows) {
        CIntegerProperty* property = Integer(row.type, 16, row.minimum, row.maximum);
        VResult result;
        if (row.rawLength > 0) {
            // The value is laid out with its lowest byte first, so a length of 1 or 2 passes just
            // its low part; bytes 4 to 7 are 0.
            uint8_t bytes[8] = {uint8_t(row.value), uint8_t(row.value >> 8), uint8_t(row.value >> 16),
                                uint8_t(row.value >> 24)};
            result = property->SetData(bytes, uint32_t(row.rawLength));
        } else {
            result = property->SetValue(row.value);
        }
        EXPECT_EQ(result, row.result) << row.what;
        EXPECT_EQ(Value(property), row.readBack) << row.what;
        property->Release();
    }
}

TEST_F(NumericPropertyTest, SetRangeMovesTheValueInsideOnlyWhileInForce) {
    CIntegerProperty* property = Integer(kVUInt32, 5000, 0, 4095);
    EXPECT_EQ(Value(property), 5000u);
    EXPECT_EQ(property->SetRange(0, 4095), kVOk);
    EXPECT_EQ(Value(property), 5000u);
    RecordingListener listener(0x40000001);
    property->SetListener(&listener);
    // With both bounds nonzero the range is in force, and 5000 drops to 2000; the next range, 3000
    // to 4000, lifts it to 3000. The listener would refuse with 0x40000001, but it is not asked
    // about either move, so its count stays 0.
    EXPECT_EQ(property->SetRange(16, 2000), kVOk);
    EXPECT_EQ(Value(property), 2000u);
    EXPECT_EQ(property->SetRange(3000, 4000), kVOk);
    EXPECT_EQ(Value(property), 3000u);
    EXPECT_EQ(listener.calls, 0);
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    property->GetMinimum(&minimum);
    property->GetMaximum(&maximum);
    EXPECT_EQ(minimum, 3000u);
    EXPECT_EQ(maximum, 4000u);
    EXPECT_EQ(property->GetMinimum(nullptr), kVErrNotFound);
    EXPECT_EQ(property->GetValue(nullptr), kVErrNotFound);
    EXPECT_EQ(property->SetData(nullptr, 4), kVErrNotFound);
    // The listener sees SetValue and may refuse it; StoreValue never asks.
    EXPECT_EQ(property->SetValue(3500), 0x40000001u);
    EXPECT_EQ(Value(property), 3000u);
    EXPECT_EQ(property->StoreValue(3600), kVOk);
    EXPECT_EQ(Value(property), 3600u);
    EXPECT_EQ(listener.calls, 1);
    // The clone takes over both the value 3600 and the range of 3000 to 4000, which is why 4001 is
    // refused.
    auto* clone = CloneAs<IVIntegerProperty>(property, kIID_IVIntegerProperty);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->SetValue(4001), kVValueOutOfRange);
    EXPECT_EQ(Value(clone), 3600u);
    clone->Release();
    property->Release();
    // The property gave back its reference to the listener when it was released. The listener
    // lives on the stack, so it must not be used by a property that outlives it.
    EXPECT_EQ(listener.references, 1);
}

TEST_F(NumericPropertyTest, IntegerDefaultsAreFourBytesAndFlagsNine) {
    CIntegerProperty* property = Integer(kVUInt8, 7, 1, 100);
    uint32_t length = 0;
    // A null buffer asks for the length. The default is held in 4 bytes although the 8-bit value
    // itself takes 1.
    property->GetDefaultData(nullptr, &length);
    EXPECT_EQ(length, 4u);
    property->GetData(nullptr, &length);
    EXPECT_EQ(length, 1u);
    uint32_t flags = 0;
    property->GetFlags(&flags);
    EXPECT_EQ(flags, 9u);
    property->Release();
}

TEST_F(NumericPropertyTest, RealsFollowTheRangeRuleAndReadOnlyTheirOwnLength) {
    RecordingListener listener(0x40000001);
    // A minimum of 0 means no range is in force, for reals as for integers. SetRange(1.0, 5.0)
    // then puts one in force and brings 7.5 down to 5.0 without asking the listener.
    CRealProperty* quality = Real(kVDouble, 7.5, 0, 10);
    quality->SetListener(&listener);
    double value = 0;
    quality->GetValue(&value);
    EXPECT_EQ(value, 7.5);
    EXPECT_EQ(quality->SetRange(1.0, 5.0), kVOk);
    quality->GetValue(&value);
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(listener.calls, 0);
    // The range is checked before the listener is asked: 5.5 is refused without a call, and 4.0,
    // which is inside, makes the one call counted below.
    EXPECT_EQ(quality->SetValue(5.5), kVValueOutOfRange);
    EXPECT_EQ(quality->SetValue(4.0), 0x40000001u);
    EXPECT_EQ(listener.calls, 1);
    // Three bytes of raw data are kept but read as no value.
    const uint8_t odd[3] = {1, 2, 3};
    listener.answer = kVOk;
    EXPECT_EQ(quality->SetData(odd, 3), kVOk);
    // A double needs 8 bytes, so GetValue answers kVOk but leaves the -1 in place. Callers cannot
    // tell from the answer alone that a value was written.
    value = -1;
    EXPECT_EQ(quality->GetValue(&value), kVOk);
    EXPECT_EQ(value, -1);
    uint32_t format = 0;
    EXPECT_EQ(quality->GetFormat(&format), kVOk);
    EXPECT_EQ(format, 2u);
    EXPECT_EQ(quality->GetFormat(nullptr), kVErrNullPointer);
    quality->SetFormat(4);
    // The clone keeps the format set just before, 4 instead of the initial 2, and the range set
    // earlier.
    auto* clone = CloneAs<IVRealProperty>(quality, kIID_IVRealProperty);
    ASSERT_NE(clone, nullptr);
    clone->GetFormat(&format);
    EXPECT_EQ(format, 4u);
    double minimum = 0;
    clone->GetMinimum(&minimum);
    EXPECT_EQ(minimum, 1.0);
    clone->Release();
    quality->Release();
}

TEST_F(NumericPropertyTest, ARefusedInitialValueEndsAtTheMinimum) {
    // 0.5 lies below the minimum of 1.0, and the property starts at 1.0 instead of failing to be
    // made.
    CRealProperty* quality = Real(kVDouble, 0.5, 1.0, 5.0);
    double value = 0;
    quality->GetValue(&value);
    EXPECT_EQ(value, 1.0);
    quality->Release();
    CRealProperty* single = Real(kVFloat, 2.0, 1.0, 5.0);
    EXPECT_EQ(single->SetValue(3.14), kVOk);
    single->GetValue(&value);
    // The value passes through 4 bytes and comes back as the float nearest to 3.14, which is not
    // equal to the double 3.14.
    EXPECT_EQ(value, double(3.14f));
    uint32_t length = 0;
    single->GetData(nullptr, &length);
    EXPECT_EQ(length, 4u);
    // The default is kept as 8 bytes; on a float property it reads as no value after a reset.
    EXPECT_EQ(single->ResetToDefault(), kVOk);
    // Preset to -1 so that a read without a value can be seen: after the reset the data is 8 bytes
    // long, where a float property looks for 4.
    value = -1;
    single->GetValue(&value);
    EXPECT_EQ(value, -1);
    single->Release();
}

class BooleanPropertyTest : public GildaneTest {};

TEST_F(BooleanPropertyTest, HoldsOneByteAndKeepsFlagsOne) {
    CBooleanProperty* halfPel = CBooleanProperty::Create("Do Half Pel Search", "Search half pixels", 0, 461,
                                                         1, 1, services_, nullptr);
    ASSERT_NE(halfPel, nullptr);
    uint32_t type = 9;
    uint32_t flags = 0;
    halfPel->GetDataType(&type);
    halfPel->GetFlags(&flags);
    EXPECT_EQ(type, kVBoolean);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(DataOf(halfPel), (std::vector<uint8_t>{1}));
    uint32_t length = 0;
    halfPel->GetDefaultData(nullptr, &length);
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(halfPel->GetValue(nullptr), kVErrNotFound);
    EXPECT_EQ(halfPel->SetData(nullptr, 1), kVErrNotFound);
    halfPel->Release();
}

TEST_F(BooleanPropertyTest, ListenerSeesSetValueOnlyAndClonesKeepTheValue) {
    RecordingListener refusing(0x40000001);
    CBooleanProperty* gop =
        CBooleanProperty::Create("Automatic GOP placement", nullptr, 462, 476, 0, 0, services_, nullptr);
    gop->SetListener(&refusing);
    // The refusal comes back to the caller as the listener gave it, and the value stays 0.
    // StoreValue below writes the 1 without asking, so the count stays at one call.
    EXPECT_EQ(gop->SetValue(1), 0x40000001u);
    uint8_t value = 7;
    EXPECT_EQ(gop->GetValue(&value), kVOk);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(gop->StoreValue(1), kVOk);
    gop->GetValue(&value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(refusing.calls, 1);
    void* out = nullptr;
    ASSERT_EQ(gop->QueryInterface(kIID_IVPropertyHook, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVPropertyHook*>(gop->Core()->Hook()));
    // The hook is an object of the property's core, and the query took a reference to it that must
    // be released through the hook. The boolean interface is the property itself, so its reference
    // is released on gop.
    static_cast<IVPropertyHook*>(out)->Release();
    ASSERT_EQ(gop->QueryInterface(kIID_IVBooleanProperty, &out), kVOk);
    EXPECT_EQ(out, static_cast<IVBooleanProperty*>(gop));
    gop->Release();
    EXPECT_EQ(gop->QueryInterface(kIID_IVIntegerProperty, &out), kVNoInterface);
    auto* clone = CloneAs<IVBooleanProperty>(gop, kIID_IVBooleanProperty);
    ASSERT_NE(clone, nullptr);
    _VGUID a;
    _VGUID b;
    gop->GetIdentifier(&a);
    clone->GetIdentifier(&b);
    EXPECT_TRUE(a == b);
    clone->GetValue(&value);
    EXPECT_EQ(value, 1);
    uint32_t flags = 0;
    clone->GetFlags(&flags);
    // The clone holds 1 while its default is 0, so the changed flag is set beside the basic 1;
    // ResetToDefault clears it again below.
    EXPECT_EQ(flags, 1u | kVFlagChanged);
    // The clone does not take over the listener: the same call that was refused on gop succeeds
    // here, and the listener's count does not move.
    EXPECT_EQ(clone->SetValue(0), kVOk);
    EXPECT_EQ(refusing.calls, 1);
    EXPECT_EQ(clone->ResetToDefault(), kVOk);
    clone->GetFlags(&flags);
    EXPECT_EQ(flags, 1u);
    clone->Release();
    gop->Release();
    EXPECT_EQ(refusing.references, 1);
}

} // namespace
} // namespace gildane
