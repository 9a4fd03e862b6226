// Plug-in encoder parameters: the proxies, the MPEG video parameter set and its presets.
#include "dvd/transcode/pipes/EncoderParams.h"

#include <algorithm>
#include <cstdio>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Talks to an encoder unit about its settings through small proxies, each of which sends its own
// number with every request. A table gives the number and type of each parameter, and the set
// builds one proxy per row from it. BindAll must run before any query or setting, because proxies
// start without a dispatcher. Presets are rows of values written through the set in a fixed
// sequence: required settings throw when refused, while optional ones are first checked for
// support and availability.
constexpr int32_t kParamTypeMismatch = -14;
constexpr int32_t kParamListTooLong = -4;

// The MPEG video unit's parameters in member order: number and type.
struct ParamRow {
    // Sent with each request and used by Find as the key, so it must be unique in the table.
    int32_t number;
    // Selects the proxy class, and through it the type that CheckType expects from the unit.
    int32_t type;
};
// Row order is the order in which binding, defaults and type checks run. A new row needs the count
// below raised as well.
constexpr ParamRow kMpvParams[] = {
    {0, kParamList},
    {1, kParamContinuous},
    {2, kParamList},
    {3, kParamList},
    {4, kParamList},
    {5, kParamList},
    {10, kParamList},
    {11, kParamList},
    {12, kParamOnOff},
    {13, kParamList},
    {20, kParamOnOff},
    {21, kParamContinuous},
    {22, kParamContinuous},
    {23, kParamContinuous},
    {24, kParamContinuous},
    {100, kParamList},
    {101, kParamList},
    {102, kParamList},
    {103, kParamList},
    {104, kParamList},
    {105, kParamList},
    {106, kParamOnOff},
    {107, kParamOnOff},
    {108, kParamOnOff},
    {109, kParamOnOff},
    {110, kParamOnOff},
    {111, kParamContinuous},
    {112, kParamOnOff},
    {150, kParamList},
    {151, kParamList},
    {152, kParamList},
    {153, kParamList},
    {154, kParamList},
    {156, kParamList},
    {200, kParamContinuous},
    {201, kParamContinuous},
    {kParamOnOff201, kParamOnOff},
    {300, kParamList},
    {301, kParamList},
    {302, kParamList},
    {303, kParamList},
    {400, kParamList},
    {500, kParamOnOff},
    {501, kParamOnOff},
    {502, kParamContinuous},
    {503, kParamContinuous},
    {504, kParamContinuous},
    {505, kParamContinuous},
    {506, kParamList},
    {600, kParamList},
    {601, kParamOnOff},
    {602, kParamList},
    {603, kParamContinuous},
    {700, kParamList},
};
static_assert(std::size(kMpvParams) == 54);

} // namespace

PluginEncoderParam::~PluginEncoderParam() = default;

// On failure without check the preset is returned, not value, so anything the unit wrote before
// failing is ignored. IsSupported, for example, presets 0 and so reads a failed query as false.
int32_t PluginEncoderParam::Query(uint32_t selector, int32_t preset, bool check) {
    int32_t value = preset;
    const int32_t rc = dispatcher(unit, selector, number, reinterpret_cast<intptr_t>(&value));
    if (rc != 0) {
        if (check) ThrowDVDErr(rc);
        return preset;
    }
    return value;
}

bool PluginEncoderParam::IsSupported() {
    return Query(PluginSel::kIPSP, 0, false) != 0;
}
bool PluginEncoderParam::IsAvailable() {
    return Query(PluginSel::kIPAV, 0, false) != 0;
}
int32_t PluginEncoderParam::Get() {
    return Query(PluginSel::kGPAR, 0, true);
}
int32_t PluginEncoderParam::GetDefault() {
    return Query(PluginSel::kGPDF, 0, true);
}

void PluginEncoderParam::Set(int32_t value) {
    // The value itself travels in the last argument, unlike in queries, which pass an address
    // there.
    const int32_t rc = dispatcher(unit, PluginSel::kSPAR, number, value);
    if (rc != 0) ThrowDVDErr(rc);
}

void PluginEncoderParam::ApplyDefault() {
    // Support is asked first, and the default is read only when both answers are yes, since
    // GetDefault throws if the unit refuses it.
    if (IsSupported() && IsAvailable()) Set(GetDefault());
}

void PluginEncoderParam::CheckType() {
    // A unit may leave out parameters and still pass; only those it claims to support must agree
    // on the type.
    if (!IsSupported()) return;
    if (Query(PluginSel::kGPTP, 0, false) != GetType()) {
        // The fixed text takes 52 characters and two 32-bit numbers at most 11 each, so 74 plus
        // the terminator fits in 96.
        char text[96];
        std::snprintf(text, sizeof text, "Parameter mismatch err - Unit %d Parameter Selector %d \n", unit,
                      number);
        ThrowDVDErrMsg(kParamTypeMismatch, text);
    }
}

int32_t PluginEncoderParamContinuous::GetMax() {
    return Query(PluginSel::kGPMX, 0, true);
}
int32_t PluginEncoderParamContinuous::GetMin() {
    return Query(PluginSel::kGPMN, 0, true);
}

// The unit fills the member list, which each call overwrites and which keeps the unit's own order.
// Only the caller's copy is sorted: a count of 3 with 30, 10, 20 gives 10, 20, 30.
void PluginEncoderParamSpecific::GetValues(std::vector<int32_t>* values) {
    const int32_t rc = dispatcher(unit, PluginSel::kGPSP, number, reinterpret_cast<intptr_t>(&list));
    if (rc != 0) ThrowDVDErr(rc);
    // The count comes from the unit, so it is checked before it is used to form the end of the
    // range.
    if (list.count > kPluginParamListMax) ThrowDVDErr(kParamListTooLong);
    if (values == nullptr) ThrowKVErr(1);
    values->clear();
    // A negative count would put the end of the range before its start, so it leaves the result
    // empty, as 0 does.
    if (list.count > 0) values->assign(list.values, list.values + list.count);
    std::sort(values->begin(), values->end());
}

// Builds the proxies unbound; none of them can be queried until BindAll has run.
PluginEncoderMPVParams::PluginEncoderMPVParams() {
    params.reserve(std::size(kMpvParams));
    for (const ParamRow& row : kMpvParams) {
        if (row.type == kParamContinuous)
            params.push_back(std::make_unique<PluginEncoderParamContinuous>(row.number));
        else if (row.type == kParamList)
            params.push_back(std::make_unique<PluginEncoderParamSpecific>(row.number));
        else
            params.push_back(std::make_unique<PluginEncoderParamBoolean>(row.number));
    }
}

PluginEncoderMPVParams::~PluginEncoderMPVParams() = default;

void PluginEncoderMPVParams::BindAll(PluginDispatcher dispatcher) {
    for (auto& param : params) param->Bind(dispatcher);
}
void PluginEncoderMPVParams::ApplyDefaults() {
    for (auto& param : params) param->ApplyDefault();
}
void PluginEncoderMPVParams::CheckTypes() {
    for (auto& param : params) param->CheckType();
}

PluginEncoderParam* PluginEncoderMPVParams::Find(int32_t number) {
    for (auto& param : params)
        if (param->number == number) return param.get();
    return nullptr;
}

// Skips the support check, so a unit that refuses the value ends the preset with an exception.
// Settings made before that stay in the unit.
void PluginEncoderMPVParams::SetAlways(int32_t number, int32_t value) {
    PluginEncoderParam* param = Find(number);
    if (param == nullptr) ThrowKVErr(1);
    param->Set(value);
}

// Unknown, unsupported or unavailable parameters are passed over in silence. A value refused by an
// available parameter still throws.
void PluginEncoderMPVParams::SetIfAvailable(int32_t number, int32_t value) {
    PluginEncoderParam* param = Find(number);
    if (param != nullptr && param->IsSupported() && param->IsAvailable()) param->Set(value);
}

// One row of the presets: parameters 2, 3, 0, width, height, 10, the bit rate (0: chosen by the VCD
// constraint), 106 and T (153, 154).
struct PluginEncoderMPVParams::PresetRow {
    // A code, not a rate: 3 stands for 25 frames per second and 4 for 30000/1001.
    int32_t frameRate;
    int32_t p3;
    int32_t p0;
    int32_t width;
    int32_t height;
    int32_t p10;
    int32_t bitRate;
    // The value for parameter 106. When bitRate is 0 it also influences which rate is chosen.
    int32_t vcd;
    int32_t t;
};

// The second preset step: parameters 156, 103, 104, 105, 102.
struct PluginEncoderMPVParams::ExtraRow {
    int32_t p156, p103, p104, p105, p102;
};

namespace {
// MPEG-1 bit rates: with the VCD constraint on, else without.
constexpr int32_t kVcdBitRate = 1140000;
constexpr int32_t kMpeg1BitRate = 1856000;
} // namespace

// The required settings go first, in a fixed order, then the optional ones. Nothing is rolled back
// when a step throws.
void PluginEncoderMPVParams::ApplyPreset(const PresetRow& row) {
    SetAlways(2, row.frameRate);
    SetAlways(3, row.p3);
    SetAlways(0, row.p0);
    SetAlways(4, row.width);
    SetAlways(5, row.height);
    SetAlways(10, row.p10);
    int32_t bitRate = row.bitRate;
    if (bitRate == 0) {
        // MPEG-1: the constraint goes to the unit first, so that a unit that keeps it reports it on.
        SetIfAvailable(kParamVcd, row.vcd);
        PluginEncoderParam* vcd = Find(kParamVcd);
        // The unit's own answer decides, not the row. With vcd 1 in the row, a unit that reports
        // it on gets 1140000, while one that lacks it or turns it off gets 1856000. Find cannot
        // return null here because 106 is in the table.
        bitRate = vcd->IsSupported() && vcd->IsAvailable() && vcd->Get() != 0 ? kVcdBitRate : kMpeg1BitRate;
    }
    SetAlways(1, bitRate);
    SetAlways(12, 1);
    SetAlways(11, 15);
    SetAlways(13, 2);
    // Rows with their own bit rate send the constraint here; the others have already sent it
    // above, before the rate was chosen.
    if (row.bitRate != 0) SetIfAvailable(kParamVcd, row.vcd);
    SetIfAvailable(100, 1);
    SetIfAvailable(150, 4);
    SetIfAvailable(151, 8);
    SetIfAvailable(kParamOnOff201, 0);
    // The picture size is held in three pairs of parameters. For a 720 by 480 row, 4, 300 and 302
    // get 720, and 5, 301 and 303 get 480, so a size changed later must reach all three.
    SetIfAvailable(300, row.width);
    SetIfAvailable(301, row.height);
    SetIfAvailable(152, 1);
    SetIfAvailable(153, row.t);
    SetIfAvailable(154, row.t);
    SetIfAvailable(154, row.t);
    SetIfAvailable(108, 0);
    SetIfAvailable(302, row.width);
    SetIfAvailable(303, row.height);
    SetIfAvailable(600, 0);
    SetIfAvailable(602, 0);
}

// Every setting here is optional, so a unit without these parameters passes through unchanged.
void PluginEncoderMPVParams::ApplyExtra(const ExtraRow& row) {
    SetIfAvailable(156, row.p156);
    SetIfAvailable(103, row.p103);
    SetIfAvailable(104, row.p104);
    SetIfAvailable(105, row.p105);
    SetIfAvailable(102, row.p102);
}

void PluginEncoderMPVParams::PresetMPEG1NTSC() {
    // The seventh value, 0, leaves the bit rate to the unit's answer on the constraint. The
    // picture is 352 by 240 at 30000/1001 frames per second.
    ApplyPreset({4, 2, 0, 352, 240, 11, 0, 1, 1});
}
void PluginEncoderMPVParams::PresetMPEG1PAL() {
    ApplyPreset({3, 1, 0, 352, 288, 7, 0, 1, 1});
}
void PluginEncoderMPVParams::PresetMPEG2NTSC() {
    // A bit rate of 8000000 is given, so no choice is made, and the constraint is sent as 0. The
    // closing 6 goes to parameters 153 and 154; the PAL row uses 5.
    ApplyPreset({4, 2, 1, 720, 480, 1, 8000000, 0, 6});
}
void PluginEncoderMPVParams::PresetMPEG2PAL() {
    ApplyPreset({3, 1, 1, 720, 576, 1, 8000000, 0, 5});
}
void PluginEncoderMPVParams::PresetMPEG2Extra() {
    // Values follow the member order of ExtraRow, not numeric order: the final 2 goes to parameter
    // 102 and the first 1 to 156.
    ApplyExtra({1, 1, 1, 1, 2});
}
void PluginEncoderMPVParams::PresetMPEG1Extra() {
    ApplyExtra({1, 0, 0, 0, 0});
}
void PluginEncoderMPVParams::PresetMotionMenuExtra() {
    // Differs from the MPEG-1 step only in parameter 156, which gets 2 instead of 1.
    ApplyExtra({2, 0, 0, 0, 0});
}
