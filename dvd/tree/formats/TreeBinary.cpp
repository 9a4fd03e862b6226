// The binary tree format: the writer (measure, then names and records through the Huffman coder)
// and the reader (header, optional code table, records into a tree). Both walk nested containers
// with an explicit stack, so the depth of a tree costs heap, not the caller's stack.
#include "dvd/tree/formats/TreeBinary.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ByteOrder.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/TreeInternal.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/HuffmanStream.h"

namespace {

// File header: the magic word (shaped like a kind-0 record with format nibble 0xF and name index
// 0xFFFF0F) and the variant word.
constexpr uint32_t kMagicWord = 0x0FFFFF0Fu;
constexpr uint32_t kPlainVariant = 0x01010101u;
constexpr uint32_t kCodedVariant = 0x02020202u;

// Record kinds: 2 to 8 are the storage classes of node records.
constexpr uint32_t kKindIgnored = 0;
constexpr uint32_t kKindName = 1;
constexpr uint32_t kKindFirstUnknown = 9;

constexpr uint32_t kMaxNameIndex = 0xFFFFFFu;
constexpr uint64_t kMaxWord = 0xFFFFFFFFu;
constexpr uint32_t kHeaderBytes = 8;

// The engine's code for a file whose records do not fit together.
constexpr int32_t kErrBadFile = -19013;

constexpr uint64_t Pad4(uint64_t n) {
    return (n + 3) & ~uint64_t{3};
}

[[noreturn]] void ThrowStreamError(int32_t code) {
    throw KV_X(kDomainTesmar, code);
}

[[noreturn]] void RejectTree(const char* why) {
    ThrowDVDErrMsg(kErrBadFile, why);
}

// ---- Writing ----------------------------------------------------------------------------------

// What is written of one present child (or the root): its header (name, class, format bits),
// its value slot when it is a scalar, its multi-node when it is a tree or array. A static slot
// has no node; its key is the header.
struct Item {
    const AVTreeValueHeader* header;
    const AVTreeSlot* slot;       // scalars
    const AVTreeMultiNode* multi; // trees and arrays; null for a subtree slot that holds none
};

Item ItemOf(const ConstAVTreeRef& ref) {
    Item item{ref.Descriptor(), nullptr, nullptr};
    if (item.header->IsTreeOrArray()) {
        // The subtree of a static slot is taken from the slot, never created.
        if (ref.Node() != nullptr) {
            item.multi = ref.Node()->AsMultiNode();
        } else if (ref.Value() != nullptr) {
            item.multi = ref.Value()->subtree;
        }
    } else {
        item.slot = ref.Value();
    }
    return item;
}

// Walks the present nodes from the root in pre-order: `onNode(item, parentItem)` for every node
// record (parentItem null for the root), `onEnd()` after the last child of each tree or array.
// Static slots at their key's default are not present.
template <class OnNode, class OnEnd>
void WalkPresent(const AVTreeBase& root, OnNode&& onNode, OnEnd&& onEnd) {
    struct Frame {
        Item item;
        uint32_t next;
        uint32_t count;
        bool isStatic;
    };
    std::vector<Frame> open;
    const auto enter = [&](const Item& item) {
        onNode(item, open.empty() ? nullptr : &open.back().item);
        if (!item.header->IsTreeOrArray()) return;
        if (item.multi == nullptr) {
            onEnd();
            return;
        }
        open.push_back({item, 0, item.multi->ChildCount(), item.multi->HasStaticContainer()});
    };
    enter(ItemOf(ConstAVTreeRef(&root)));
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.next == frame.count) {
            open.pop_back();
            onEnd();
            continue;
        }
        const AVTreeBase::ConstChildIterator child = frame.item.multi->GetChildRefAt(frame.next++);
        if (frame.isStatic && AVTreeBase::IsAbsent(child)) continue;
        enter(ItemOf(child.GetRef())); // `frame` may move from here on
    }
}

// True when two of the present members of a tree have names equal without regard to letter case.
bool HasEqualNames(const AVTreeMultiNode& tree) {
    std::vector<const std::string*> names;
    const bool isStatic = tree.HasStaticContainer();
    for (uint32_t i = 0, count = tree.ChildCount(); i < count; ++i) {
        const AVTreeBase::ConstChildIterator child = tree.GetChildRefAt(i);
        if (isStatic && AVTreeBase::IsAbsent(child)) continue;
        names.push_back(&child->GetName().Text());
    }
    std::sort(names.begin(), names.end(),
              [](const std::string* a, const std::string* b) { return CompareNoCase(*a, *b) < 0; });
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (CompareNoCase(*names[i - 1], *names[i]) == 0) return true;
    }
    return false;
}

// Writes one tree. Measure checks the whole tree, numbers its names and computes the byte size
// of every tree and array (in pre-order, each measured once); Write then sends the file. The
// stream is the one given (not owned) or one shared through a holder.
class BinaryAVWriter {
public:
    explicit BinaryAVWriter(rt_stream* stream) : stream_(stream) {}
    explicit BinaryAVWriter(CountedPtr<rt_stream> holder)
        : stream_(holder.Get()), holder_(std::move(holder)) {}

    void Measure(const AVTreeBase& root);
    void Write(const AVTreeBase& root);

private:
    // A tree or array being measured: where its size goes, the bytes of its children so far, and
    // whether its members' names have been strictly ascending so far (trees).
    struct Open {
        const AVTreeMultiNode* multi;
        std::size_t sizeIndex;
        uint64_t size;
        const std::string* lastName;
        bool ascending;
    };

    uint32_t NameIndex(const NameAtom& name) const;
    void Put32(uint32_t word);
    void PutBytes(const void* bytes, std::size_t n);
    void Drain();
    void PutRecord(const Item& item);

    rt_stream* stream_;
    CountedPtr<rt_stream> holder_;
    std::unordered_map<NameAtom, uint32_t, NameAtomHash> nameIndexes_;
    std::vector<NameAtom> names_; // by index - 1
    std::vector<uint32_t> sizes_; // child bytes of each tree and array, in pre-order
    std::size_t nextSize_ = 0;

    // Coded output: records gather here and go to the coder in large pieces.
    huffman_rt_stream* coder_ = nullptr;
    std::vector<uint8_t> buffer_;
};

void BinaryAVWriter::Measure(const AVTreeBase& root) {
    std::vector<Open> open;
    const auto add = [&](uint64_t bytes) {
        if (!open.empty()) open.back().size += bytes;
    };
    const auto onNode = [&](const Item& item, const Item* parent) {
        const AVTreeValueHeader& header = *item.header;
        const int32_t kind = header.GetStorageClass();
        if (kind < StorageClass::Bool || kind > StorageClass::Array) {
            RejectTree("Binary tree writer: a node of this storage class cannot be stored.");
        }
        const NameAtom& name = header.GetName();
        if (!name.IsNull() && nameIndexes_.find(name) == nameIndexes_.end()) {
            if (names_.size() == kMaxNameIndex) RejectTree("Binary tree writer: too many names.");
            if (name.Text().size() > kMaxWord) RejectTree("Binary tree writer: name too long.");
            names_.push_back(name);
            nameIndexes_.emplace(name, static_cast<uint32_t>(names_.size()));
        }
        if (parent != nullptr && parent->header->GetStorageClass() == StorageClass::Tree) {
            Open& members = open.back();
            if (members.lastName != nullptr && CompareNoCase(*members.lastName, name.Text()) >= 0) {
                members.ascending = false;
            }
            members.lastName = &name.Text();
        }
        switch (kind) {
        case StorageClass::Bool:
        case StorageClass::Int:
            add(8);
            return;
        case StorageClass::Int64:
        case StorageClass::Float:
            add(12);
            return;
        case StorageClass::String: {
            const std::string* text = item.slot != nullptr ? item.slot->stringValue : nullptr;
            const uint64_t n = text != nullptr ? text->size() : 0;
            if (n > kMaxWord) RejectTree("Binary tree writer: string too long.");
            add(8 + Pad4(n));
            return;
        }
        default:
            if (open.size() >= kMaxTreeBinaryNesting) RejectTree("Binary tree writer: nesting too deep.");
            sizes_.push_back(0);
            open.push_back({item.multi, sizes_.size() - 1, 0, nullptr, true});
            return;
        }
    };
    const auto onEnd = [&] {
        const Open done = open.back();
        open.pop_back();
        if (done.size > kMaxWord) RejectTree("Binary tree writer: tree too large.");
        if (!done.ascending && HasEqualNames(*done.multi)) {
            RejectTree("Binary tree writer: two members of a tree have the same name.");
        }
        sizes_[done.sizeIndex] = static_cast<uint32_t>(done.size);
        add(8 + done.size);
    };
    WalkPresent(root, onNode, onEnd);
}

uint32_t BinaryAVWriter::NameIndex(const NameAtom& name) const {
    if (name.IsNull()) return 0;
    const auto found = nameIndexes_.find(name);
    if (found == nameIndexes_.end()) throw std::runtime_error("BinaryAVWriter internal error.");
    return found->second;
}

constexpr std::size_t kOutputPiece = 64 * 1024;

void BinaryAVWriter::Drain() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(buffer_.size() - done, 0x40000000));
        uint32_t written = 0;
        const int32_t rc = coder_->Write(buffer_.data() + done, n, &written);
        if (rc != kStreamOK) ThrowStreamError(rc);
        if (written != n) ThrowStreamError(kStreamFailed);
        done += n;
    }
    buffer_.clear();
}

void BinaryAVWriter::Put32(uint32_t word) {
    uint8_t bytes[4];
    byteorder::PutLE32(bytes, word);
    buffer_.insert(buffer_.end(), bytes, bytes + 4);
    if (buffer_.size() >= kOutputPiece) Drain();
}

// Bytes padded with zeros to a multiple of 4.
void BinaryAVWriter::PutBytes(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    const auto padding = static_cast<std::size_t>(Pad4(n) - n);
    while (n > 0) {
        const std::size_t piece = std::min(n, kOutputPiece);
        buffer_.insert(buffer_.end(), p, p + piece);
        p += piece;
        n -= piece;
        if (buffer_.size() >= kOutputPiece) Drain();
    }
    buffer_.insert(buffer_.end(), padding, uint8_t{0});
}

void BinaryAVWriter::PutRecord(const Item& item) {
    const AVTreeValueHeader& header = *item.header;
    const auto kind = static_cast<uint32_t>(header.GetStorageClass());
    Put32((kind << 28) | (uint32_t(header.GetFormatFlags()) << 24) | NameIndex(header.GetName()));
    const AVTreeSlot empty{};
    const AVTreeSlot& value = item.slot != nullptr ? *item.slot : empty;
    switch (header.GetStorageClass()) {
    case StorageClass::Bool:
        Put32(value.boolValue != 0 ? 0xFFFFFFFFu : 0u);
        break;
    case StorageClass::Int:
        Put32(value.intValue);
        break;
    case StorageClass::Int64: {
        const auto bits = static_cast<uint64_t>(value.int64Value);
        Put32(static_cast<uint32_t>(bits));
        Put32(static_cast<uint32_t>(bits >> 32));
        break;
    }
    case StorageClass::Float: {
        const auto bits = std::bit_cast<uint64_t>(value.floatValue);
        Put32(static_cast<uint32_t>(bits));
        Put32(static_cast<uint32_t>(bits >> 32));
        break;
    }
    case StorageClass::String: {
        const std::string* text = item.slot != nullptr ? item.slot->stringValue : nullptr;
        const std::size_t n = text != nullptr ? text->size() : 0;
        Put32(static_cast<uint32_t>(n));
        if (n > 0) PutBytes(text->data(), n);
        break;
    }
    default: // tree or array: the size measured for it
        Put32(sizes_.at(nextSize_++));
        break;
    }
}

void BinaryAVWriter::Write(const AVTreeBase& root) {
    uint8_t header[8];
    byteorder::PutLE32(header, kMagicWord);
    byteorder::PutLE32(header + 4, kCodedVariant);
    uint32_t written = 0;
    int32_t rc = stream_->Write(header, sizeof header, &written);
    if (rc != kStreamOK) ThrowStreamError(rc);
    if (written != sizeof header) ThrowStreamError(kStreamFailed);

    const auto coder =
        holder_ ? std::make_unique<huffman_rt_stream>(holder_) : std::make_unique<huffman_rt_stream>(stream_);
    coder->SetIdentityCode();
    coder->LoadCodeTable(BuiltInHuffmanTable(), 0);
    rc = coder->WriteCodeTable();
    if (rc != kStreamOK) ThrowStreamError(rc);
    coder_ = coder.get();
    buffer_.reserve(kOutputPiece + 8);

    // Name definitions in byte order of the names; the indexes follow first use.
    std::vector<std::pair<const std::string*, uint32_t>> byText;
    byText.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        byText.emplace_back(&names_[i].Text(), static_cast<uint32_t>(i + 1));
    }
    std::sort(byText.begin(), byText.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    for (const auto& [text, index] : byText) {
        Put32((kKindName << 28) | index);
        Put32(static_cast<uint32_t>(text->size()));
        PutBytes(text->data(), text->size());
    }

    nextSize_ = 0;
    WalkPresent(
        root, [&](const Item& item, const Item*) { PutRecord(item); }, [] {});
    Drain();
    coder_ = nullptr;
    rc = coder->Flush();
    if (rc != kStreamOK) ThrowStreamError(rc);
    rc = stream_->Flush();
    if (rc != kStreamOK) ThrowStreamError(rc);
}

// ---- Reading ----------------------------------------------------------------------------------

// Names and strings are read into memory this many bytes at a time.
constexpr uint32_t kReadPiece = 64 * 1024;

// Reads the records of one root from a stream (not owned): the plain file after its header, or
// the coder over a coded file.
class BinaryAVReader {
public:
    explicit BinaryAVReader(rt_stream* stream) : stream_(stream) {}

    AVTreeBase* ReadRoot();

private:
    // A tree or array whose children are being read: the size its record declared and the bytes
    // of the children read so far.
    struct Open {
        NodePtr node;
        uint64_t size;
        uint64_t taken;
        TreeMemberCollector members; // a tree's members until its last one is read
    };

    void ReadExact(void* buf, uint32_t n);
    uint32_t ReadWord();
    // The next n bytes, padded to a multiple of 4, into text_ (the padding is read and dropped).
    void ReadText(uint32_t n);
    // The child joins the container; a tree refuses a name it already has.
    static void Attach(Open& parent, AVTreeBase* child);
    // The container is complete: a tree takes its members in name order.
    static NodePtr Close(Open& done);

    rt_stream* stream_;
    std::unordered_map<uint32_t, NameAtom> names_;
    std::string text_;
};

void BinaryAVReader::ReadExact(void* buf, uint32_t n) {
    auto* out = static_cast<uint8_t*>(buf);
    uint32_t done = 0;
    while (done < n) {
        uint32_t got = 0;
        const int32_t rc = stream_->Read(out + done, n - done, &got);
        if (rc != kStreamOK) ThrowStreamError(rc);
        if (got == 0 || got > n - done) ThrowStreamError(kStreamNoMoreData);
        done += got;
    }
}

uint32_t BinaryAVReader::ReadWord() {
    uint8_t bytes[4];
    ReadExact(bytes, 4);
    return byteorder::GetLE32(bytes);
}

void BinaryAVReader::ReadText(uint32_t n) {
    text_.clear();
    uint32_t done = 0;
    while (done < n) {
        // The buffer grows only by what has arrived, whatever length the record claims.
        const uint32_t piece = std::min(n - done, kReadPiece);
        try {
            text_.resize(std::size_t{done} + piece);
        } catch (const std::bad_alloc&) {
            ThrowDVDErr(kErrBadFile);
        } catch (const std::length_error&) {
            ThrowDVDErr(kErrBadFile);
        }
        ReadExact(text_.data() + done, piece);
        done += piece;
    }
    uint8_t padding[3];
    const auto pad = static_cast<uint32_t>(Pad4(n) - n);
    if (pad > 0) ReadExact(padding, pad);
}

void BinaryAVReader::Attach(Open& parent, AVTreeBase* child) {
    NodePtr hold(child);
    if (parent.node->GetStorageClass() != StorageClass::Tree) {
        parent.node->InsertChild(parent.node->AsMultiNode()->ChildEnd(), child);
        return;
    }
    // A file written from a tree lists the members in order; others are sorted once the tree is
    // complete.
    if (!parent.members.Add(child)) ThrowDVDErr(kErrBadFile);
}

NodePtr BinaryAVReader::Close(Open& done) {
    if (done.node->GetStorageClass() == StorageClass::Tree) done.members.Finish(*done.node->AsMultiNode());
    return std::move(done.node);
}

AVTreeBase* BinaryAVReader::ReadRoot() {
    std::vector<Open> open;
    for (;;) {
        // Inside a tree or array, a record that cannot fit in what is left is not read.
        if (!open.empty() && open.back().size - open.back().taken < kHeaderBytes) ThrowDVDErr(kErrBadFile);
        uint8_t header[kHeaderBytes];
        ReadExact(header, kHeaderBytes);
        const uint32_t a = byteorder::GetLE32(header);
        const uint32_t b = byteorder::GetLE32(header + 4);
        const uint32_t kind = a >> 28;
        const auto format = static_cast<uint16_t>((a >> 24) & 0xF);
        const uint32_t index = a & kMaxNameIndex;

        if (kind == kKindIgnored) continue;
        if (kind == kKindName) {
            ReadText(b);
            names_[index] = InternName(text_);
            continue;
        }
        if (kind >= kKindFirstUnknown) {
            const int32_t rc = stream_->SkipRead(static_cast<int64_t>(Pad4(b)));
            if (rc != kStreamOK) ThrowStreamError(rc);
            continue;
        }

        // A node record: its full size is known from its header.
        uint64_t recordSize = kHeaderBytes;
        if (kind == StorageClass::Int64 || kind == StorageClass::Float) recordSize += 4;
        if (kind == StorageClass::String || kind == StorageClass::Tree || kind == StorageClass::Array) {
            recordSize += Pad4(b);
        }
        if (!open.empty() && recordSize > open.back().size - open.back().taken) ThrowDVDErr(kErrBadFile);

        NameAtom name;
        if (index != 0) {
            const auto found = names_.find(index);
            if (found != names_.end()) name = found->second;
        }

        NodePtr node;
        switch (kind) {
        case StorageClass::Bool:
            node = new AVTreeLeaf(name, b != 0);
            break;
        case StorageClass::Int:
            node = new AVTreeLeaf(name, b);
            break;
        case StorageClass::Int64: {
            const uint32_t high = ReadWord();
            node = new AVTreeLeaf(name, (uint64_t{high} << 32) | b);
            break;
        }
        case StorageClass::Float: {
            const uint32_t high = ReadWord();
            node = new AVTreeLeaf(name, std::bit_cast<double>((uint64_t{high} << 32) | b));
            break;
        }
        case StorageClass::String:
            ReadText(b);
            node = new AVTreeLeaf(name, text_);
            break;
        default: { // tree or array
            if (open.size() >= kMaxTreeBinaryNesting) ThrowDVDErr(kErrBadFile);
            AVTreeBase* multi = kind == StorageClass::Tree ? static_cast<AVTreeBase*>(new AVTree(name))
                                                           : new AVTreeArray(name);
            AVTreeRef(multi).SetFormatFlags(format);
            open.push_back({NodePtr(multi), b, 0, {}});
            if (b != 0) continue;
            // An empty tree or array is complete at once.
            node = Close(open.back());
            open.pop_back();
            break;
        }
        }
        if (node->IsLeaf()) AVTreeRef(node.Get()).SetFormatFlags(format);

        // The node is complete: it is the root, or it joins the innermost open container, which
        // may complete in turn.
        for (;;) {
            if (open.empty()) return node.Detach();
            Open& parent = open.back();
            Attach(parent, node.Get());
            parent.taken += recordSize;
            if (parent.taken < parent.size) break;
            recordSize = kHeaderBytes + Pad4(parent.size);
            node = Close(parent);
            open.pop_back();
        }
    }
}

} // namespace

void WriteAVTreeBinary(rt_stream& out, const AVTreeBase& root) {
    BinaryAVWriter writer(&out);
    writer.Measure(root);
    writer.Write(root);
}

void WriteAVTreeBinaryShared(std::ostream& out, const AVTreeBase& root) {
    CountedPtr<rt_stream> stream(new ios_rt_stream(nullptr, &out));
    // The file goes where the output stream stands, after anything the caller wrote before it.
    const std::streamoff start = out.tellp();
    if (start > 0) (void)stream->SetWritePos(start);
    BinaryAVWriter writer(stream);
    writer.Measure(root);
    writer.Write(root);
}

AVTreeBase* ReadAVTreeBinary(rt_stream& in) {
    uint8_t header[8];
    uint32_t done = 0;
    while (done < sizeof header) {
        uint32_t got = 0;
        const int32_t rc = in.Read(header + done, sizeof header - done, &got);
        if (rc != kStreamOK || got == 0 || got > sizeof header - done) return nullptr;
        done += got;
    }
    const uint32_t magic = byteorder::GetLE32(header);
    const uint32_t variant = byteorder::GetLE32(header + 4);
    if (magic != kMagicWord || (variant != kPlainVariant && variant != kCodedVariant)) return nullptr;
    if (variant == kPlainVariant) return BinaryAVReader(&in).ReadRoot();
    huffman_rt_stream coder(&in);
    if (coder.ReadCodeTable() != kStreamOK) return nullptr;
    return BinaryAVReader(&coder).ReadRoot();
}
