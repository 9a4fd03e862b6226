// The render group editor over the groups' properties, the logo editor over the logos and their file
// references, and the action areas editor over the layout's safe areas.
#include "title/editing/editors/RenderGroupEditors.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>

namespace Lumaret::Implementation {

namespace {

// Edits render groups, logos and the layout's safe areas through keyed structures laid over plain
// records. Each constructor makes a ball, a record on it and a structure whose key table gives
// byte offsets into that record. Refresh reads the layout into the record and merges the targets
// into one common value per key with a change state. Writing a key then raises the record's
// modified flag, and Commit rereads each target, applies the changed keys and stores the targets
// that differ. Refresh and Commit both work under an EditorWriteLock and return false when it is
// not held.
const KeyTableEntry kRenderGroupKeys[] = {
    {"punch thru", ValueType::kBoolean, 0, 0, offsetof(RenderGroupRecord, punchThru), -1},
    {"opacity", ValueType::kReal, 0, 0, offsetof(RenderGroupRecord, opacity), -1},
};

// The file name alone carries a written flag, in the last field, where the other keys have -1.
// Refresh zeroes that flag and Commit tests it, so a name that was merely loaded is not added to
// the layout as a file reference.
const KeyTableEntry kLogoKeys[] = {
    {"filename", ValueType::kWString, kLogoFileNameUnits, 0, offsetof(LogoRecord, filename),
     offsetof(LogoRecord, filenameWritten)},
    {"pixel aspect ratio", ValueType::kReal, 0, 0, offsetof(LogoRecord, pixelAspectRatio), -1},
    {"use style texture", ValueType::kBoolean, 0, 0, offsetof(LogoRecord, useStyleTexture), -1},
    {"texture alpha scale", ValueType::kReal, 0, 0, offsetof(LogoRecord, textureAlphaScale), -1},
    {"texture mix", ValueType::kReal, 0, 0, offsetof(LogoRecord, textureMix), -1},
};

// An area's keys, placed from its left value.
const KeyTableEntry kAreaKeys[] = {
    {"left", ValueType::kReal, 0, 0, 0, -1},
    {"right", ValueType::kReal, 0, 0, offsetof(AreaRecord, right) - offsetof(AreaRecord, left), -1},
    {"top", ValueType::kReal, 0, 0, offsetof(AreaRecord, top) - offsetof(AreaRecord, left), -1},
    {"bottom", ValueType::kReal, 0, 0, offsetof(AreaRecord, bottom) - offsetof(AreaRecord, left), -1},
};

// Both entries lead to the structure pointers inside the areas, so the constructor has to build
// the area structures before the one using this table.
const KeyTableEntry kActionAreasKeys[] = {
    {"safe title area", ValueType::kStructure, 0, 0, offsetof(ActionAreasRecord, safeTitle.structure), -1},
    {"safe action area", ValueType::kStructure, 0, 0, offsetof(ActionAreasRecord, safeAction.structure), -1},
};

// The keys are in percent and the layout in fractions: 0.05 is read as 5, and 5 is written back as
// 0.05.
constexpr double kPercent = 100.0;
constexpr double kFraction = 0.01;

// Refresh and Commit call this inside their loops, so nothing read for one group carries over into
// the next.
restrel::GroupPropertiesData PreparedGroup() {
    return restrel::GroupPropertiesData{2, 0, 1.0};
}

// Fields not named here start at zero, and a fileReference of 0 is what Refresh takes as a logo
// without a file.
restrel::LogoData PreparedLogo() {
    restrel::LogoData record{};
    record.version = 2;
    record.alphaScale = 1.0;
    record.mixToShader = 1.0;
    return record;
}

// Resets the change states but not the four values, so the next merge counts as the first one.
void ResetArea(AreaRecord& area) {
    for (ChangeRecord* change : {&area.leftChange, &area.rightChange, &area.topChange, &area.bottomChange})
        ResetChangeRecord(change);
}

} // namespace

// ---- render groups ----

RenderGroupEditorImpl::RenderGroupEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    // Each step needs the one before it, so the constructor stops at the first null and leaves the
    // later members at their null defaults. The object still exists then, and the factory returns
    // it.
    ball_ = CreateEditorBall(context, parent, "render group editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<RenderGroupRecord>(ball_);
    if (record_ == nullptr) return;
    ResetChangeRecord(&record_->punchThruChange);
    ResetChangeRecord(&record_->opacityChange);
    // The map ties each key to its change record by name, so its names must match those in the key
    // table. The records are reset first, before the structure gets their addresses.
    structure_ = CreateEditorStructure(
        ball_, record_, RecordEnd(record_), std::begin(kRenderGroupKeys), std::end(kRenderGroupKeys),
        kRenderGroupStructureType, &record_->modified,
        {{"punch thru", &record_->punchThruChange}, {"opacity", &record_->opacityChange}});
}

RenderGroupEditorImpl::~RenderGroupEditorImpl() {
    // The record and the structure were made on the ball and get no release of their own here.
    ReleaseEditorBall(ball_);
}

void RenderGroupEditorImpl::SetTargets(const std::vector<uint32_t>& ids) {
    // Only the list is replaced. The record still shows the former targets until the next Refresh,
    // and a Commit before that would apply its changes to the new ids.
    if (&ids != &targets_) targets_ = ids;
}

// Merges the groups that can be read into one value per key. With no targets, or none that can be
// read, the change records stay as reset and the call still returns true.
bool RenderGroupEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    RenderGroupRecord& r = *record_;
    ResetChangeRecord(&r.punchThruChange);
    ResetChangeRecord(&r.opacityChange);
    for (const uint32_t group : targets_) {
        restrel::GroupPropertiesData properties = PreparedGroup();
        if (LDGetGroupProperties(layout, group, &properties) == 0) continue;
        const bool punchMixed = MergeCommonByte(&r.punchThruChange, &r.punchThru,
                                                FlagByte(static_cast<int32_t>(properties.punchThru)));
        // The merge stands left of punchMixed so that it runs for each group. Once both keys are
        // mixed, further groups cannot alter the result: opacities 1 and 0.5 with punch-through on
        // and off end the loop at the second group.
        if (MergeCommonReal(&r.opacityChange, &r.opacity, properties.opacity) && punchMixed) break;
    }
    return true;
}

// True says that the lock was held, even when nothing was modified or no group could be read.
bool RenderGroupEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    RenderGroupRecord& r = *record_;
    if (!r.modified) return true;
    const KeyLimits limits(kRenderGroupStructureType, "opacity");
    for (const uint32_t group : targets_) {
        restrel::GroupPropertiesData properties = PreparedGroup();
        if (LDGetGroupProperties(layout, group, &properties) == 0) continue;
        // ApplyChangeFlag works on an int32_t, so the unsigned field goes through a local copy and
        // is stored back only when something changed.
        auto punch = static_cast<int32_t>(properties.punchThru);
        bool changed = ApplyChangeFlag(r.punchThruChange, &punch, r.punchThru);
        // The call comes before the test of changed, otherwise a changed flag would keep the
        // opacity from being applied.
        changed = ApplyChangeReal(r.opacityChange, &properties.opacity, r.opacity, &limits) || changed;
        if (!changed) continue;
        properties.punchThru = static_cast<uint32_t>(punch);
        LDSetGroupProperties(layout, group, &properties);
    }
    return true;
}

Lumaret::Structure* RenderGroupEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- logos ----

LogoEditorImpl::LogoEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "logo editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<LogoRecord>(ball_);
    if (record_ == nullptr) return;
    LogoRecord& r = *record_;
    for (ChangeRecord* change : {&r.filenameChange, &r.useStyleTextureChange, &r.textureAlphaScaleChange,
                                 &r.textureMixChange, &r.pixelAspectRatioChange})
        ResetChangeRecord(change);
    structure_ = CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kLogoKeys),
                                       std::end(kLogoKeys), kLogoStructureType, &r.modified,
                                       {{"filename", &r.filenameChange},
                                        {"pixel aspect ratio", &r.pixelAspectRatioChange},
                                        {"use style texture", &r.useStyleTextureChange},
                                        {"texture alpha scale", &r.textureAlphaScaleChange},
                                        {"texture mix", &r.textureMixChange}});
}

LogoEditorImpl::~LogoEditorImpl() {
    ReleaseEditorBall(ball_);
}

void LogoEditorImpl::SetTargets(const std::vector<uint32_t>& ids) {
    if (&ids != &targets_) targets_ = ids;
}

bool LogoEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    LogoRecord& r = *record_;
    // A refresh drops pending edits: with this flag cleared, a Commit that follows returns before
    // it reads any logo.
    r.modified = false;
    r.filenameWritten = 0;
    for (ChangeRecord* change : {&r.filenameChange, &r.useStyleTextureChange, &r.textureAlphaScaleChange,
                                 &r.textureMixChange, &r.pixelAspectRatioChange})
        ResetChangeRecord(change);
    char16_t path[kLogoFileNameUnits];
    for (const uint32_t logo : targets_) {
        if (logo == 0) continue;
        restrel::LogoData record = PreparedLogo();
        if (LDGetLogo(layout, logo, &record) == 0) continue;
        // The comparison below covers all 1024 units, not just those before the terminator, so
        // leftovers of a longer earlier path would make equal names differ.
        std::fill(std::begin(path), std::end(path), u'\0');
        restrel::FileReferenceData reference{};
        reference.version = 1;
        // A logo without a reference, or with one that cannot be read, keeps the empty path and
        // takes part in the merge with it.
        if (record.fileReference != 0 &&
            LDGetLogoFileReference(layout, record.fileReference, &reference) != 0) {
            reference.fileString[std::size(reference.fileString) - 1] = u'\0';
            std::copy(std::begin(reference.fileString), std::end(reference.fileString), path);
        }
        // The name follows the change states by hand. Names a, a, b go from Untouched to Absolute
        // with a, stay Absolute, and turn Relative at b. r.filename keeps a, and Relative is final
        // because neither branch matches it.
        if (r.filenameChange.state == Untouched) {
            std::copy(std::begin(path), std::end(path), r.filename);
            r.filenameChange.state = Absolute;
        } else if (r.filenameChange.state == Absolute &&
                   !std::equal(std::begin(path), std::end(path), r.filename)) {
            r.filenameChange.state = Relative;
        }
        // Each merge below stands left of the test of allMixed so that it runs for each logo read.
        // The loop ends early only when all five keys are mixed, the file name included.
        bool allMixed = r.filenameChange.state == Relative;
        allMixed =
            MergeCommonByte(&r.useStyleTextureChange, &r.useStyleTexture, FlagByte(record.useTexture)) &&
            allMixed;
        allMixed =
            MergeCommonReal(&r.pixelAspectRatioChange, &r.pixelAspectRatio, record.pixelAspect) && allMixed;
        allMixed =
            MergeCommonReal(&r.textureAlphaScaleChange, &r.textureAlphaScale, record.alphaScale) && allMixed;
        allMixed = MergeCommonReal(&r.textureMixChange, &r.textureMix, record.mixToShader) && allMixed;
        if (allMixed) break;
    }
    return true;
}

bool LogoEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    LogoRecord& r = *record_;
    if (!r.modified) return true;
    // Ends the name at index 1023 before it is passed on as a string, even if a key write filled
    // the whole buffer.
    r.filename[kLogoFileNameUnits - 1] = u'\0';
    const KeyLimits aspectLimits(kLogoStructureType, "pixel aspect ratio");
    const KeyLimits alphaLimits(kLogoStructureType, "texture alpha scale");
    const KeyLimits mixLimits(kLogoStructureType, "texture mix");
    for (const uint32_t logo : targets_) {
        if (logo == 0) continue;
        restrel::LogoData record = PreparedLogo();
        if (LDGetLogo(layout, logo, &record) == 0) continue;
        bool changed = false;
        // The name is applied only if it was written since the last Refresh and stands as one
        // value. A Relative name, left by logos with different files, changes nothing.
        if (r.filenameWritten != 0 && r.filenameChange.state == Absolute) {
            // Found or added once: every later logo finds the same reference.
            const uint32_t reference = LDAddLogoFileReference(layout, r.filename);
            // With a zero reference the logo keeps the one it has, and an equal one needs no
            // write.
            if (reference != 0 && reference != record.fileReference) {
                record.fileReference = reference;
                changed = true;
            }
        }
        changed = ApplyChangeFlag(r.useStyleTextureChange, &record.useTexture, r.useStyleTexture) || changed;
        changed = ApplyChangeReal(r.pixelAspectRatioChange, &record.pixelAspect, r.pixelAspectRatio,
                                  &aspectLimits) ||
                  changed;
        changed = ApplyChangeReal(r.textureAlphaScaleChange, &record.alphaScale, r.textureAlphaScale,
                                  &alphaLimits) ||
                  changed;
        changed =
            ApplyChangeReal(r.textureMixChange, &record.mixToShader, r.textureMix, &mixLimits) || changed;
        if (changed) LDSetLogo(layout, logo, &record);
    }
    // A second Commit without a new key write then returns at once.
    r.modified = false;
    return true;
}

Lumaret::Structure* LogoEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// ---- safe areas ----

namespace {

using AreaRead = void (*)(LDLayout layout, double* area);
using AreaWrite = void (*)(LDLayout layout, const double* area);

// The area in percent, read as left, top, right, bottom.
void ReadArea(LDLayout layout, AreaRead read, double* percent) {
    // The reader returns no status, so a side it did not fill comes out as 0 percent.
    double area[4] = {0.0, 0.0, 0.0, 0.0};
    read(layout, area);
    for (int i = 0; i < 4; ++i) percent[i] = area[i] * kPercent;
}

void RefreshArea(LDLayout layout, AreaRead read, AreaRecord& r) {
    double area[4];
    ReadArea(layout, read, area);
    // The layout's order puts top at index 1 and right at index 2, while the key table lists right
    // second; mixing the two orders would swap sides.
    MergeCommonReal(&r.leftChange, &r.left, area[0]);
    MergeCommonReal(&r.topChange, &r.top, area[1]);
    MergeCommonReal(&r.rightChange, &r.right, area[2]);
    MergeCommonReal(&r.bottomChange, &r.bottom, area[3]);
}

// The layout takes all four sides at once, so the area is reread and the changed sides are laid
// over it. With 10, 10, 90, 90 percent read and right written as 80, area[2] becomes 80 and 0.1,
// 0.1, 0.8, 0.9 are stored.
void CommitArea(LDLayout layout, AreaRead read, AreaWrite write, const AreaRecord& r) {
    double area[4];
    ReadArea(layout, read, area);
    bool changed = ApplyChangeReal(r.leftChange, &area[0], r.left);
    changed = ApplyChangeReal(r.rightChange, &area[2], r.right) || changed;
    changed = ApplyChangeReal(r.topChange, &area[1], r.top) || changed;
    changed = ApplyChangeReal(r.bottomChange, &area[3], r.bottom) || changed;
    // An unchanged area is not stored, which also spares it the rounding of a trip through percent
    // and back.
    if (!changed) return;
    for (double& value : area) value *= kFraction;
    write(layout, area);
}

} // namespace

ActionAreasEditorImpl::ActionAreasEditorImpl(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    ball_ = CreateEditorBall(context, parent, "action areas editor ball");
    if (ball_ == nullptr) return;
    record_ = CreateValueRecord<ActionAreasRecord>(ball_);
    if (record_ == nullptr) return;
    for (AreaRecord* area : {&record_->safeTitle, &record_->safeAction}) {
        ResetArea(*area);
        // The range runs from left up to the first change record and so spans just the four
        // doubles, which is why the area table counts its offsets from left. Both areas raise the
        // same modified flag.
        area->structure = CreateEditorStructure(ball_, &area->left, &area->leftChange, std::begin(kAreaKeys),
                                                std::end(kAreaKeys), kAreaStructureType, &record_->modified,
                                                {{"left", &area->leftChange},
                                                 {"right", &area->rightChange},
                                                 {"top", &area->topChange},
                                                 {"bottom", &area->bottomChange}});
    }
    // The map is empty because both keys lead to structures, and the change records belong to the
    // sides inside them.
    structure_ =
        CreateEditorStructure(ball_, record_, RecordEnd(record_), std::begin(kActionAreasKeys),
                              std::end(kActionAreasKeys), kActionAreasStructureType, &record_->modified, {});
}

ActionAreasEditorImpl::~ActionAreasEditorImpl() {
    ReleaseEditorBall(ball_);
}

bool ActionAreasEditorImpl::Refresh(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    record_->modified = false;
    ResetArea(record_->safeTitle);
    ResetArea(record_->safeAction);
    RefreshArea(layout, LDGetSafeTitleArea, record_->safeTitle);
    RefreshArea(layout, LDGetSafeActionArea, record_->safeAction);
    return true;
}

bool ActionAreasEditorImpl::Commit(LDLayout layout) {
    const EditorWriteLock lock(ball_, layout, record_);
    if (!lock.Held()) return false;
    if (!record_->modified) return true;
    // Each area decides for itself whether it is stored, so changing a title side does not write
    // the action area.
    CommitArea(layout, LDGetSafeTitleArea, LDSetSafeTitleArea, record_->safeTitle);
    CommitArea(layout, LDGetSafeActionArea, LDSetSafeActionArea, record_->safeAction);
    record_->modified = false;
    return true;
}

Lumaret::Structure* ActionAreasEditorImpl::GetStructure() {
    return ReadEditorStructure(ball_, structure_);
}

// Returns null when the allocation fails. Nothing here keeps the pointer, so it is the caller's to
// delete.
RenderGroupEditor* CreateRenderGroupEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) RenderGroupEditorImpl(context, parent);
}

LogoEditor* CreateLogoEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) LogoEditorImpl(context, parent);
}

ActionAreasEditor* CreateActionAreasEditor(Lumaret::TransactionSafety* context, ReportBacker* parent) {
    return new (std::nothrow) ActionAreasEditorImpl(context, parent);
}

} // namespace Lumaret::Implementation
