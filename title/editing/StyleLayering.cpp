// Styles of the style editors laid out as document fragments and read back.
#include "title/editing/StyleLayering.h"

#include <algorithm>

namespace Lumaret::Implementation {

// The result is on but excluded, so the writer skips it and IsActive rejects it. Code that wants
// to use it as a real embellishment has to clear excluded, as Glow does.
void EmbellishmentDataDefaults(EmbellishmentData* out) {
    *out = EmbellishmentData();
    out->size = 10.0;
    out->type = kEdgeEmbellishment;
    out->on = true;
    out->excluded = true;
    ShaderDataDefaults(&out->colouring);
}

// All embellishments start out excluded, so a default style stores as a face and a shadow unless
// other fields are set.
void StyleDataDefaults(StyleData* out) {
    *out = StyleData();
    ShaderDataDefaults(&out->face);
    for (EmbellishmentData& e : out->embellishments) EmbellishmentDataDefaults(&e);
    out->shadow.colour = PackedColour{0, 0, 0, 127};
    out->shadow.angle = 45.0;
    out->shadow.offset = 10.0;
}

// Sorts a fragment by what it draws. The shadow flag is tested first and wins over the type. The
// numbering crosses over for depths: type 4, the inner depth, gives 5 and type 5, the outer one,
// gives 4, which Annotated relies on when it tells inner from outer.
int32_t FragmentKind(const restrel::FragmentRecord& fragment) {
    if (fragment.isExtendedShadowFragment != 0) return 7;
    switch (fragment.eFragmentType) {
    case 0:
    case 8:
        return 1;
    case 1:
        return 3;
    case 2:
        return 6;
    case 4:
        return 5;
    case 5:
        return 4;
    default:
        return 0;
    }
}

namespace {

// In placeHolderShaderIndex this value means that no second colouring is remembered.
constexpr uint32_t kNoShader = uint32_t(-1);

// Decides which sizes count in the running sums. The off flag is left out on purpose of the test:
// an embellishment switched off still takes up its width.
bool IsActive(const EmbellishmentData& e) {
    return e.on && !e.excluded;
}

// Lays one style out as fragments at indexes 0, 1, 2, ...
class FragmentWriter {
public:
    // The depth angle is given once, as all depths of a style share it.
    FragmentWriter(LDLayout layout, uint32_t style, double depthAngle)
        : layout_(layout), style_(style), depthAngle_(depthAngle) {}

    uint32_t Written() const { return written_; }

    // An embellishment by its type; nothing for an excluded one or an unknown type.
    void Embellishment(int32_t annotation, int32_t facePainter, int32_t painter, int32_t mode, bool outer,
                       const EmbellishmentData& e, double edgeSum, double depthSum) {
        // Excluded means that no fragment is written at all, whereas an embellishment that is
        // merely not on is written as a placeholder and can be read back.
        if (e.excluded) return;
        switch (e.type) {
        case kDepthEmbellishment:
            Depth(annotation, facePainter, painter, mode, outer, e, edgeSum, depthSum, true);
            break;
        case kEdgeEmbellishment:
            Edge(annotation, facePainter, painter, mode, outer, e, edgeSum, depthSum);
            break;
        case kDropFaceEmbellishment: {
            restrel::FragmentRecord f;
            BuildFragment(layout_, &f, style_, mode, facePainter, painter, e.colouring, true);
            f.offset = e.offset;
            f.angle = e.angle;
            f.eFragmentType = 0;
            Finish(&f, annotation, e);
            break;
        }
        default:
            break;
        }
    }

    // An edge (its bevel as wide as the edge) and, over depths, its extension along them, painted by
    // the painter the edge was given.
    void Edge(int32_t annotation, int32_t facePainter, int32_t painter, int32_t mode, bool outer,
              const EmbellishmentData& source, double edgeSum, double depthSum) {
        EmbellishmentData e = source;
        e.colouring.bevel.size = e.size;
        // Depth converts its own copy in the same way, so without this the edge would stay a bevel
        // while its extension became a ramp.
        if (depthSum != 0.0 && e.colouring.kind == kTwoColourBevel)
            ConvertColouring(&e.colouring, kTwoColourRamp);
        restrel::FragmentRecord f;
        BuildFragment(layout_, &f, style_, mode, facePainter, painter, e.colouring, true);
        // Stored sizes are extents from the face, not widths: an edge of 4 outside one of 3 is
        // stored as 7. A placeholder keeps its bare width, as it takes no part in the sums.
        f.size = e.on ? e.size + edgeSum : e.size;
        f.eFragmentType = outer ? 2 : 1;
        Finish(&f, annotation, e);
        // Depth adds the size of the embellishment back to the extra it is given, hence the
        // subtraction. An edge of 4 over depths of 20 passes 16, and the offset becomes 4 + 16 =
        // 20.
        if (depthSum != 0.0)
            Depth(kEdgeExtensionAnnotation, facePainter, painter, mode, outer, e, f.size, depthSum - e.size,
                  false);
    }

    // Here size holds the edge extent to be swept and offset the depth reached so far. The depth's
    // own size is found in offset, which is where the reader takes it from.
    void Depth(int32_t annotation, int32_t facePainter, int32_t painter, int32_t mode, bool outer,
               const EmbellishmentData& source, double sizeSum, double depthExtra, bool withReferences) {
        if (source.excluded) return;
        EmbellishmentData e = source;
        if (e.colouring.kind == kTwoColourBevel) ConvertColouring(&e.colouring, kTwoColourRamp);
        restrel::FragmentRecord f;
        BuildFragment(layout_, &f, style_, mode, facePainter, painter, e.colouring, withReferences);
        f.size = sizeSum;
        f.offset = e.on ? e.size + depthExtra : e.size;
        f.angle = depthAngle_;
        f.eFragmentType = outer ? 5 : 4;
        Finish(&f, annotation, e);
    }

    // The face; a bevel face is painted as a solid colour of its top colour (the bevel is a fragment
    // of its own).
    void Face(int32_t annotation, int32_t mode, int32_t facePainter, const ShaderData& face, bool extended) {
        ShaderData s = face;
        if (s.kind == kTwoColourBevel) {
            s.kind = kSolidColour;
            s.secondKind = kSolidColour;
            s.solidColour = face.bevel.colour0;
        }
        restrel::FragmentRecord f;
        BuildFragment(layout_, &f, style_, mode, facePainter, facePainter, s, !extended);
        // Finish is not used here, since a face has no embellishment to take the on and off flags
        // from.
        f.eFragmentType = 0;
        f.annotation = annotation;
        Put(f);
    }

    // A glow: an edge drawn with painter 1 around everything, switched off with the shadow.
    void Glow(int32_t annotation, int32_t mode, bool outer, int32_t facePainter, const ShadowData& shadow,
              double edgeTotal) {
        if (shadow.glow == 0.0) return;
        EmbellishmentData e;
        EmbellishmentDataDefaults(&e);
        e.type = kEdgeEmbellishment;
        // The full width of the outer edges is added so that the glow shows beyond them: a glow of
        // 6 around edges of 15 is stored as 21. Reading subtracts the 15 again. Since the sum is
        // already in the size, Edge is called with 0 for it.
        e.size = shadow.glow + edgeTotal;
        e.off = !shadow.on;
        e.on = true;
        e.excluded = false;
        e.colouring.kind = kPainterOne;
        e.colouring.secondKind = kPainterOne;
        Edge(annotation, facePainter, facePainter, mode, outer, e, 0.0, 0.0);
    }

    // The colour lives in a shader of its own, referenced under index -1, while the fragment
    // carries offset, angle and the switch. The fragment is written even for a shadow that is off,
    // so its angle and offset survive.
    void Shadow(const ShadowData& shadow) {
        uint32_t shader = LDCreateShader(layout_, 0);
        ShaderRecord record;
        ShaderDefaults(&record);
        // Any failure on the way to a filled shader ends with 0 in the reference instead of a
        // half-made shader.
        if (shader != 0 && GetShaderRecord(layout_, shader, &record)) {
            record.colors[0] = shadow.colour;
            if (!SetShaderRecord(layout_, shader, record)) shader = 0;
        } else {
            shader = 0;
        }
        static_cast<void>(LDSetShaderRef(layout_, style_, -1, shader));
        restrel::FragmentRecord f;
        FragmentDefaults(&f);
        f.offset = shadow.offset;
        f.angle = shadow.angle;
        f.isExtendedShadowFragment = 1;
        f.fragmentOff = shadow.on ? 0 : 1;
        f.annotation = kShadowAnnotation;
        Put(f);
    }

private:
    // The two flags are independent: fragmentOff hides a real embellishment, placeHolder marks one
    // that is not on. FragmentReader::Existence reverses both.
    void Finish(restrel::FragmentRecord* f, int32_t annotation, const EmbellishmentData& e) {
        f->fragmentOff = e.off ? 1 : 0;
        f->placeHolder = e.on ? 0 : 1;
        f->annotation = annotation;
        Put(*f);
    }
    void Put(const restrel::FragmentRecord& f) {
        // Indexes rise by one from 0, overwriting fragments the style already had. That makes
        // written_ both the next index and the number laid out, which StoreStyle compares with the
        // stored count.
        static_cast<void>(LDSetFragment(layout_, style_, written_++, &f));
    }

    LDLayout layout_;
    uint32_t style_;
    double depthAngle_;
    uint32_t written_ = 0;
};

// An existing style is reused. Otherwise the requested id is tried first and then 0, so the id
// returned may differ from the one asked for; 0 means that both attempts failed.
uint32_t FindOrCreateStyle(LDLayout layout, uint32_t requested) {
    restrel::StyleBaseRecord base{};
    base.version = 4;
    if (requested != 0 && LDGetStyleBase(layout, requested, &base) != 0) return requested;
    uint32_t id = LDCreateStyle(layout, requested);
    if (id == 0) id = LDCreateStyle(layout, 0);
    return id;
}

} // namespace

// Embellishments 0 to n - 1 lie inside the face and the others outside. Fragments go out in
// painting order: glow, outer ones from the farthest inward, face, inner ones from the one next to
// the face, face bevel, shadow. Returns the id really used, or 0.
uint32_t StoreStyle(const StyleData& data, LDLayout layout, uint32_t requested) {
    if (layout == nullptr) return 0;
    const int n = std::min<int>(data.innerCount, kEmbellishmentCount);
    const EmbellishmentData* em = data.embellishments;

    // Outer sums at j (over n .. j - 1) and inner sums at j (over j .. n - 1).
    double outerEdge[kEmbellishmentCount + 1] = {};
    double outerDepth[kEmbellishmentCount + 1] = {};
    for (int j = n; j < kEmbellishmentCount; ++j) {
        const bool active = IsActive(em[j]);
        // The sum at j leaves out embellishment j, whose size the writer adds itself. With n = 2
        // and edges of 3 and 4 at 2 and 3, outerEdge is 0 at 2, 3 at 3 and 7 at 4.
        outerEdge[j + 1] = outerEdge[j] + (active && em[j].type != kDepthEmbellishment ? em[j].size : 0.0);
        outerDepth[j + 1] = outerDepth[j] + (active && em[j].type == kDepthEmbellishment ? em[j].size : 0.0);
    }
    double innerEdge[kEmbellishmentCount + 1] = {};
    double innerDepth[kEmbellishmentCount + 1] = {};
    // Runs downward because inner embellishments are counted from the face, which lies next to n -
    // 1.
    for (int j = n - 1; j >= 0; --j) {
        const bool active = IsActive(em[j]);
        innerEdge[j] = innerEdge[j + 1] + (active && em[j].type != kDepthEmbellishment ? em[j].size : 0.0);
        innerDepth[j] = innerDepth[j + 1] + (active && em[j].type == kDepthEmbellishment ? em[j].size : 0.0);
    }
    const bool innerDepths = innerDepth[0] > 0.0;
    // Inner depths need painters above the face's. With n = 2 the face then gets 12, the bevel 13
    // and the inner ones 15 and 14. Without depths the face has 15, the bevel 14 and the inner
    // ones 12 and 13. Outer ones take 13 - j, so 11 and down, in both cases.
    const int32_t facePainter = innerDepths ? 14 - n : 15;
    const int32_t bevelPainter = innerDepths ? facePainter + 1 : facePainter - 1;

    const uint32_t id = FindOrCreateStyle(layout, requested);
    if (id == 0) return 0;
    restrel::StyleBaseRecord base{};
    base.version = 4;
    static_cast<void>(LDGetStyleBase(layout, id, &base));
    // The read above fills the record, so the version is put back before the record is stored.
    base.version = 4;
    base.type = kEditorStyleType;
    base.faceDistortX = data.distortX;
    base.faceDistortY = data.distortY;
    base.linked = data.linked ? 1 : 0;
    base.EmbellishmentSizeRule = data.absoluteSizes ? 1 : 0;
    base.shadow_softness = data.shadow.softness;
    base.PainterRampType = uint32_t(data.rampDomain);
    static_cast<void>(LDSetStyleBase(layout, &base, id));

    FragmentWriter writer(layout, id, data.depthAngle);
    const bool painterFace = data.face.kind == kPainterZero || data.face.kind == kPainterOne;
    writer.Glow(kGlowAnnotation, kAllSlotsMode, true, facePainter, data.shadow,
                outerEdge[kEmbellishmentCount]);
    for (int j = kEmbellishmentCount - 1; j >= n; --j)
        writer.Embellishment(j + 1, facePainter, 13 - j, kAllSlotsMode, true, em[j], outerEdge[j],
                             outerDepth[j]);
    // A face made by painter 0 or 1 is written twice: first as a solid colour across all slots,
    // then, after the inner embellishments, in its own slot with the real colouring.
    if (painterFace) {
        ShaderData solid = data.face;
        solid.kind = kSolidColour;
        writer.Face(kPainterFaceAnnotation, kAllSlotsMode, facePainter, solid, true);
    } else {
        writer.Face(kFaceAnnotation, kAllSlotsMode, facePainter, data.face, false);
    }
    // Every inner slot takes its painter, written or not.
    int32_t painter = innerDepths ? 15 : 14 - n;
    for (int j = n - 1; j >= 0; --j) {
        writer.Embellishment(j + 1, facePainter, painter, kOwnSlotMode, false, em[j], innerEdge[j + 1],
                             innerDepth[j + 1]);
        painter += innerDepths ? -1 : 1;
    }
    // Face reduced the bevel to its top colour, so the bevel itself follows as an edge with the
    // width of the bevel and the painter beside the face's.
    if (data.face.kind == kTwoColourBevel) {
        EmbellishmentData bevel;
        EmbellishmentDataDefaults(&bevel);
        bevel.colouring = data.face;
        bevel.size = data.face.bevel.size;
        bevel.excluded = false;
        writer.Edge(kFaceBevelAnnotation, facePainter, bevelPainter, kOwnSlotMode, false, bevel, 0.0, 0.0);
    }
    if (painterFace) writer.Face(kFaceAnnotation, kOwnSlotMode, facePainter, data.face, false);
    if (data.face.kind == kPainterZero)
        writer.Glow(kInnerGlowAnnotation, kSlotZeroMode, false, facePainter, data.shadow,
                    outerEdge[kEmbellishmentCount]);
    writer.Shadow(data.shadow);

    const uint32_t count = LDGetFragmentCount(layout, id);
    // A reused style may have held more fragments before. If it had 9 and 6 were written now, the
    // last 3 would otherwise be read back as part of this style.
    if (count > writer.Written()) static_cast<void>(LDDeleteFragments(layout, id, writer.Written(), count));
    return id;
}

// Fills a colouring from up to two shaders: the one that paints the fragment and the remembered
// one, which supplies the second kind.
void LoadFragmentColouring(LDLayout layout, uint32_t style, ShaderData* colouring,
                           const restrel::FragmentRecord& fragment) {
    const int32_t painter = PainterOfFragment(fragment);
    restrel::ShaderRefRecord ref{1, 0};
    uint32_t main = 0;
    // Painters 0 and 1 have no shader to look up here; they are turned into the kinds kPainterZero
    // and kPainterOne below.
    if (painter >= 2 && LDGetShaderRef(layout, style, painter, &ref) != 0) main = ref.shader;
    const bool remembered = fragment.placeHolderShaderIndex != kNoShader;
    if (remembered) {
        // Remembered shaders are referenced from 1000 upward, with indexes above 14 sharing the
        // last place: 3 is looked up as 1003 and 40 as 1015.
        const uint32_t index = fragment.placeHolderShaderIndex <= 14 ? fragment.placeHolderShaderIndex : 15;
        restrel::ShaderRefRecord second{1, 0};
        const uint32_t shader =
            LDGetShaderRef(layout, style, int32_t(1000 + index), &second) != 0 ? second.shader : 0;
        LoadShader(colouring, layout, shader);
    }
    // Must be saved before the main shader is loaded into the same record. For painters 0 and 1 no
    // second load follows, so the remembered colours stay and just the kind changes.
    const int32_t rememberedKind = colouring->secondKind;
    if (painter == 0 || painter == 1) {
        colouring->kind = painter == 0 ? kPainterZero : kPainterOne;
        colouring->on = true;
    } else {
        LoadShader(colouring, layout, main);
    }
    colouring->secondKind = remembered ? rememberedKind : colouring->kind;
}

namespace {

constexpr double kBevelTolerance = 0.00001;

// Reads one style back into the caller's record.
class FragmentReader {
public:
    FragmentReader(LDLayout layout, uint32_t style, StyleData* data)
        : layout_(layout), style_(style), data_(data) {
        count_ = LDGetFragmentCount(layout, style);
    }

    uint32_t Count() const { return count_; }
    // False past the last index, which is what ends the loops of both readers. In that case f
    // still holds the fragment read before.
    bool Get(uint32_t index, restrel::FragmentRecord* f) const {
        if (index >= count_) return false;
        FragmentDefaults(f);
        return LDGetFragment(layout_, style_, index, f) != 0;
    }

    void Existence(EmbellishmentData* e, const restrel::FragmentRecord& f) const {
        e->on = f.placeHolder == 0;
        e->off = f.fragmentOff != 0;
        e->excluded = false;
    }
    void Edge(EmbellishmentData* e, const restrel::FragmentRecord& f) const {
        LoadFragmentColouring(layout_, style_, &e->colouring, f);
        Existence(e, f);
        e->type = kEdgeEmbellishment;
        e->size = f.size;
        // A bevel no wider than the edge reads back as 0, within the tolerance: 5 on an edge of 5
        // becomes 0, while 12 on an edge of 5 is kept.
        if (e->size + kBevelTolerance > e->colouring.bevel.size) e->colouring.bevel.size = 0.0;
    }
    void DropFace(EmbellishmentData* e, const restrel::FragmentRecord& f) const {
        LoadFragmentColouring(layout_, style_, &e->colouring, f);
        Existence(e, f);
        e->type = kDropFaceEmbellishment;
        e->offset = f.offset;
        e->angle = f.angle;
    }
    // The size comes from offset, matching the writer. The angle belongs to the whole style, so
    // the last depth read decides it.
    void Depth(EmbellishmentData* e, const restrel::FragmentRecord& f) const {
        LoadFragmentColouring(layout_, style_, &e->colouring, f);
        Existence(e, f);
        e->type = kDepthEmbellishment;
        e->size = f.offset;
        data_->depthAngle = f.angle;
    }
    void Shadow(const restrel::FragmentRecord& f) const {
        data_->shadow.on = f.fragmentOff == 0;
        data_->shadow.angle = f.angle;
        data_->shadow.offset = f.offset;
        restrel::ShaderRefRecord ref{1, 0};
        const uint32_t shader = LDGetShaderRef(layout_, style_, -1, &ref) != 0 ? ref.shader : 0;
        ShaderRecord record;
        ShaderDefaults(&record);
        static_cast<void>(GetShaderRecord(layout_, shader, &record));
        data_->shadow.colour = record.colors[0];
    }

    void Annotated();
    void Unannotated();

private:
    LDLayout layout_;
    uint32_t style_;
    StyleData* data_;
    uint32_t count_ = 0;
};

// A drop face lies inside when its mix is an own-slot one: 15 of the 16 slots paint themselves.
bool IsOwnSlotMix(const restrel::FragmentRecord& f) {
    int self = 0;
    for (size_t i = 0; i < 16; ++i) self += f.painterMix[i] == i ? 1 : 0;
    return self == 15;
}

// Reads fragments by their annotation, so their order matters little. Sizes are taken over as
// stored extents first and turned into widths at the end, when it is known how many embellishments
// are inner.
void FragmentReader::Annotated() {
    EmbellishmentData* em = data_->embellishments;
    int inner = 0;
    bool faceFromBevel = false;
    restrel::FragmentRecord f;
    for (uint32_t i = 0; Get(i, &f); ++i) {
        const int32_t annotation = f.annotation;
        if (annotation >= 0 && annotation < 0x10000) {
            // The writer stores the embellishment index plus one, so annotation 3 goes to em[2].
            // Values outside the range are pulled to its nearest end.
            const int number = std::clamp<int>(annotation, 1, kEmbellishmentCount);
            EmbellishmentData* e = &em[number - 1];
            bool isInner = false;
            switch (FragmentKind(f)) {
            case 1:
                DropFace(e, f);
                isInner = IsOwnSlotMix(f);
                break;
            case 3:
            case 6:
                Edge(e, f);
                isInner = FragmentKind(f) == 3;
                break;
            case 4:
            case 5:
                Depth(e, f);
                isInner = FragmentKind(f) == 5;
                break;
            default:
                continue;
            }
            // The highest inner number becomes the count, since inner embellishments occupy the
            // low slots without regard to gaps: finding just number 3 inside still gives 3.
            if (isInner) inner = std::max(inner, number);
            continue;
        }
        switch (annotation) {
        case kShadowAnnotation:
            Shadow(f);
            break;
        case kFaceAnnotation:
            // The bevel fragment describes the face more fully than the solid face fragment, so a
            // face read after it must not replace it.
            if (!faceFromBevel) LoadFragmentColouring(layout_, style_, &data_->face, f);
            break;
        case kGlowAnnotation:
            data_->shadow.glow = f.size;
            break;
        case kFaceBevelAnnotation: {
            EmbellishmentData bevel;
            EmbellishmentDataDefaults(&bevel);
            Edge(&bevel, f);
            // Edge has just cleared a bevel no wider than its fragment; for a face bevel the width
            // of the fragment is the bevel size.
            bevel.colouring.bevel.size = bevel.size;
            data_->face = bevel.colouring;
            faceFromBevel = true;
            break;
        }
        default:
            break;
        }
    }
    // Stored extents back to widths, each walk from the face outward.
    auto walk = [&](int from, int to, int step) {
        double edge = 0.0;
        double depth = 0.0;
        for (int s = from; s != to; s += step) {
            EmbellishmentData& e = em[s];
            if (!IsActive(e)) continue;
            double* running = e.type == kEdgeEmbellishment    ? &edge
                              : e.type == kDepthEmbellishment ? &depth
                                                              : nullptr;
            if (running == nullptr) continue;
            const double stored = e.size;
            // Edges and depths run separately. Outer edge extents of 3 and 7 become widths of 3
            // and 4. Placeholders are skipped, as they were stored with their own width.
            e.size = stored - *running;
            *running = stored;
        }
        return edge;
    };
    walk(inner - 1, -1, -1);
    const double outermost = walk(inner, kEmbellishmentCount, 1);
    data_->innerCount = uint8_t(inner);
    // The stored glow includes the outer edges, so 21 around 15 gives 6, and a glow that does not
    // reach past them gives 0.
    data_->shadow.glow = outermost > data_->shadow.glow ? 0.0 : data_->shadow.glow - outermost;
}

// Without annotations the order of the fragments and their types must tell what they are: an outer
// run, the face, an inner run, and then what is left for glow and shadow.
void FragmentReader::Unannotated() {
    EmbellishmentData* em = data_->embellishments;
    restrel::FragmentRecord f;
    uint32_t i = 0;
    // Outer run, from embellishment 11 down; fragments beyond the twelfth slot are left out.
    int next = kEmbellishmentCount - 1;
    int lastEdge = -1;
    int lastDepth = -1;
    int32_t edgePainter = -1;
    double largestEdge = 0.0;
    for (;; ++i) {
        if (!Get(i, &f)) return;
        if (f.isExtendedShadowFragment != 0) continue;
        if (f.eFragmentType == 0 || f.eFragmentType == 8) break;
        if (f.eFragmentType == 5) {
            // A depth with the painter of the edge before it is that edge's extension, not an
            // embellishment, so it takes no slot.
            if (edgePainter >= 0 && PainterOfFragment(f) == edgePainter) continue;
            if (next < 0) continue;
            if (lastDepth >= 0) em[lastDepth].size -= f.offset;
            Depth(&em[next], f);
            lastDepth = next--;
        } else if (f.eFragmentType == 2) {
            edgePainter = PainterOfFragment(f);
            largestEdge = std::max(largestEdge, f.size);
            if (next < 0) continue;
            // The outermost comes first, so a width is known once the next extent is read: 7
            // followed by 3 makes the first edge 4 wide and leaves the second at 3.
            if (lastEdge >= 0) em[lastEdge].size -= f.size;
            Edge(&em[next], f);
            lastEdge = next--;
        }
    }
    // The face.
    const int32_t facePainter = PainterOfFragment(f);
    restrel::ShaderRefRecord ref{1, 0};
    ShaderRecord probe;
    ShaderDefaults(&probe);
    if (LDGetShaderRef(layout_, style_, facePainter, &ref) != 0 &&
        GetShaderRecord(layout_, ref.shader, &probe))
        LoadFragmentColouring(layout_, style_, &data_->face, f);
    // A solid or four-colour face may be just the visible part of a bevel face, whose bevel
    // fragment is then looked for in the inner run.
    const bool complete = data_->face.kind != kFourColourRamp && data_->face.kind != kSolidColour;
    // Same neighbour as in StoreStyle: 14 for a face painter of 15, otherwise one above, such as
    // 13 for 12.
    const int32_t bevelPainter = facePainter + 1 > 15 ? facePainter - 1 : facePainter + 1;
    // Inner run, from embellishment 0 up, into the slots the outer run left free.
    const int limit = next + 1;
    int inner = 0;
    double runEdge = 0.0;
    double runDepth = 0.0;
    int32_t innerEdgePainter = -1;
    bool stopped = false;
    for (++i; Get(i, &f); ++i) {
        if (f.isExtendedShadowFragment != 0 || (f.eFragmentType != 4 && f.eFragmentType != 1)) {
            stopped = true;
            break;
        }
        const int32_t painter = PainterOfFragment(f);
        if (f.eFragmentType == 4) {
            if (innerEdgePainter >= 0 && painter == innerEdgePainter) continue;
            if (inner < limit) {
                Depth(&em[inner], f);
                em[inner].size = f.offset - runDepth;
                ++inner;
            }
            runDepth = f.offset;
            continue;
        }
        innerEdgePainter = painter;
        EmbellishmentData e;
        EmbellishmentDataDefaults(&e);
        Edge(&e, f);
        // The bevel of the face replaces the colouring read from the face fragment, and runEdge
        // stays as it is, so later widths are not measured from the bevel.
        if (!complete && painter == bevelPainter) {
            e.colouring.bevel.size = f.size;
            data_->face = e.colouring;
        } else {
            e.size = f.size - runEdge;
            runEdge = f.size;
            if (inner < limit) em[inner] = e;
        }
        if (inner < limit) ++inner;
    }
    // The run was read from the face inward, while slot inner - 1 is the one next to the face, so
    // the order is turned round.
    std::reverse(em, em + inner);
    data_->innerCount = uint8_t(inner);
    // From here on f holds the fragment that ended the inner run; when the fragments simply ran
    // out there is nothing more to read.
    if (!stopped) return;
    auto glowFrom = [&](uint32_t at) {
        // The glow has to be worked out before the next Get, which overwrites f.
        data_->shadow.glow = std::max(0.0, f.size - std::max(runEdge, largestEdge));
        if (Get(at + 2, &f) && f.isExtendedShadowFragment != 0) Shadow(f);
    };
    if (f.isExtendedShadowFragment != 0) {
        Shadow(f);
    } else if (f.eFragmentType == 0 || f.eFragmentType == 8) {
        const int32_t painter = PainterOfFragment(f);
        // A second face with painter 0 or 1 marks a painter face. Just the kinds change; the
        // colours read from the solid face remain.
        if (painter == 0 || painter == 1) {
            data_->face.kind = painter == 0 ? kPainterZero : kPainterOne;
            data_->face.secondKind = data_->face.kind;
        }
        if (!Get(i + 1, &f)) return;
        if (f.isExtendedShadowFragment != 0)
            Shadow(f);
        else if (f.eFragmentType == 2)
            glowFrom(i + 1);
    } else if (f.eFragmentType == 2) {
        glowFrom(i);
    }
}

} // namespace

// Fills the caller's record without resetting it: what no fragment supplies keeps its former
// value, so the record has to hold its defaults beforehand. A style without fragments gives true
// with the base fields set; a null layout or an unreadable style gives false.
bool LoadStyle(LDLayout layout, uint32_t style, StyleData* data) {
    restrel::StyleBaseRecord base{};
    base.version = 4;
    if (layout == nullptr || LDGetStyleBase(layout, style, &base) == 0) return false;
    data->distortX = base.faceDistortX;
    data->distortY = base.faceDistortY;
    data->linked = base.linked != 0;
    data->absoluteSizes = base.EmbellishmentSizeRule == 1;
    data->shadow.softness = base.shadow_softness;
    data->rampDomain = int32_t(base.PainterRampType);
    FragmentReader reader(layout, style, data);
    restrel::FragmentRecord first;
    if (!reader.Get(0, &first)) return true;
    // The first fragment decides for the whole style. The writer numbers embellishments from 1, so
    // 0 is left to stand for no annotation.
    if (first.annotation != 0)
        reader.Annotated();
    else
        reader.Unannotated();
    return true;
}

} // namespace Lumaret::Implementation
