// Reference balls and the colour and adornment style records they hold.
#include "title/framework/ReferenceBalls.h"

#include <iterator>

#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

void ReferenceBall_base::AddReference(Lumaret::ReferenceCount* view) {
    references_.push_back(view);
}

void ReferenceBall_base::AddDestroyCallback(void* data, BallDestroyFunction function) {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    callbacks_.push_back({data, function});
}

void ReferenceBall_base::RunDestroyCode() {
    // By index, the size read again on every pass: a view's end may add to the ball.
    for (size_t index = 0; index < references_.size(); ++index) {
        Lumaret::ReferenceCount* const view = references_[index];
        references_[index] = nullptr;
        if (view != nullptr) view->Release();
    }
    std::vector<Lumaret::ReferenceCount*>().swap(references_);
    for (size_t index = 0; index < callbacks_.size(); ++index) {
        const DestroyCallback callback = callbacks_[index];
        if (callback.function != nullptr) callback.function(callback.data);
    }
    std::vector<DestroyCallback>().swap(callbacks_);
}

const KeyTableRow kColourKeys[4] = {
    {"red", ValueType::kReal, 0, 0, offsetof(ColourRecord, red), -1},
    {"green", ValueType::kReal, 0, 0, offsetof(ColourRecord, green), -1},
    {"blue", ValueType::kReal, 0, 0, offsetof(ColourRecord, blue), -1},
    {"alpha", ValueType::kReal, 0, 0, offsetof(ColourRecord, alpha), -1},
};

void ColourFromPacked(uint32_t packed, ColourRecord* colour) {
    constexpr double kByte = 1.0 / 255.0;
    colour->alpha = static_cast<double>((packed >> 24) & 0xFF) * kByte;
    colour->red = static_cast<double>((packed >> 16) & 0xFF) * kByte;
    colour->green = static_cast<double>((packed >> 8) & 0xFF) * kByte;
    colour->blue = static_cast<double>(packed & 0xFF) * kByte;
}

Lumaret::Structure* CreateBallChild(SuperReferenceBall* ball, void* recordStart, void* recordEnd,
                                    const KeyTableRow* first, const KeyTableRow* last,
                                    int32_t structureType) {
    WrappedStructure* const structure = UA_Details::ChildUniversalKeyAccessor::Create(
        ball->SafetyFace(), ball->CountFace(), recordStart, recordEnd, first, last, structureType, nullptr,
        nullptr);
    if (structure == nullptr) return nullptr;
    structure->LinkChildren();
    ball->AddReference(static_cast<Lumaret::ReferenceCount*>(structure));
    return structure;
}

namespace {

bool InitialiseColour(SuperReferenceBall* ball, ColourRecord* colour, Lumaret::Structure** structure) {
    *structure = CreateBallChild(ball, colour, RecordEnd(colour), std::begin(kColourKeys),
                                 std::end(kColourKeys), kColourStructureType);
    return *structure != nullptr;
}

constexpr KeyTableRow kAdornmentStyleKeys[] = {
    {"colour", ValueType::kStructure, 0, 0, offsetof(AdornmentStyle, colourStructure), -1},
    {"on", ValueType::kBoolean, 0, 0, offsetof(AdornmentStyle, on), -1},
    {"blinking", ValueType::kBoolean, 0, 0, offsetof(AdornmentStyle, blinking), -1},
};

constexpr KeyTableRow kOutlinedAdornmentStyleKeys[] = {
    {"colour", ValueType::kStructure, 0, 0, offsetof(OutlinedAdornmentStyle, colourStructure), -1},
    {"inner colour", ValueType::kStructure, 0, 0, offsetof(OutlinedAdornmentStyle, innerColourStructure), -1},
    {"outer colour", ValueType::kStructure, 0, 0, offsetof(OutlinedAdornmentStyle, outerColourStructure), -1},
    {"on", ValueType::kBoolean, 0, 0, offsetof(OutlinedAdornmentStyle, on), -1},
    {"blinking", ValueType::kBoolean, 0, 0, offsetof(OutlinedAdornmentStyle, blinking), -1},
};

} // namespace

bool AdornmentStyle::Initialise(SuperReferenceBall* ball) {
    if (!InitialiseColour(ball, &colour, &colourStructure)) return false;
    structure = CreateBallChild(ball, this, RecordEnd(this), std::begin(kAdornmentStyleKeys),
                                std::end(kAdornmentStyleKeys), kAdornmentStyleType);
    return structure != nullptr;
}

bool OutlinedAdornmentStyle::Initialise(SuperReferenceBall* ball) {
    if (!InitialiseColour(ball, &colour, &colourStructure) ||
        !InitialiseColour(ball, &innerColour, &innerColourStructure) ||
        !InitialiseColour(ball, &outerColour, &outerColourStructure))
        return false;
    structure = CreateBallChild(ball, this, RecordEnd(this), std::begin(kOutlinedAdornmentStyleKeys),
                                std::end(kOutlinedAdornmentStyleKeys), kOutlinedAdornmentStyleType);
    return structure != nullptr;
}

} // namespace Lumaret::Implementation
