// Tests of the module's file-system image classes: tree nodes, volume data and the builders.
#include "recording/DiscInterfaces.h"
#include "recording/tests/DiscTestSupport.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/FileSys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace recording {
namespace {

using testing::DiscClasses;
using testing::kFalse;
using testing::kTrue;
using testing::Make;
using testing::TakeText;
using testing::Text;

// The caller owns the reference returned and releases it, also after the node has been linked into
// a tree. The name's text is freed at the end of the inner block, before the node is used. Null
// comes back if the object could not be made, a failure that Make has already recorded.
ICdpFileSysNode* NewNode(const char* name = nullptr) {
    ICdpFileSysNode* node = Make<ICdpFileSysNode>(CLSID_CdpFileSysNode, IID_ICdpFileSysNode);
    if (node != nullptr && name != nullptr) {
        Text text(name);
        node->put_bsName(text.get());
    }
    return node;
}

// Starts at -1 so that a getter that wrote nothing is not mistaken for a node with attributes 0.
int32_t AttributesOf(ICdpFileSysNode* node) {
    int32_t value = -1;
    node->get_lAttributes(&value);
    return value;
}

// The union is filled with a pattern first, and all 64 bits are returned. If the getter wrote just
// the low half, a size of 3000 would come back with 0xDEADBEEF in its high half and fail the
// caller's comparison.
uint64_t LengthOf(ICdpFileSysNode* node) {
    com::VARIANT value;
    value.vt = com::kVtI4;
    value.ullVal = 0xDEADBEEFDEADBEEFull;
    node->get_lLength(&value);
    EXPECT_EQ(value.vt, com::kVtI4); // the type is left as it is
    return value.ullVal;
}

std::string NameOf(ICdpFileSysNode* node) {
    com::BSTR text = nullptr;
    node->get_bsName(&text);
    return TakeText(text);
}

using ImageFileClasses = DiscClasses;

TEST_F(ImageFileClasses, AddMakesFoldersFilesAndMissingFiles) {
    ICdpFileSysNode* root = NewNode("ROOT");
    ICdpFileSysNode* folder = NewNode("FOLDER");
    ASSERT_NE(root, nullptr);
    // Set to the opposite of the answer expected next, so that a false must have been written by
    // Add.
    com::VARIANT_BOOL added = kTrue;
    // A null parent: false, nothing changed.
    folder->put_lAttributes(0x1234);
    ASSERT_EQ(folder->Add(nullptr, kFalse, &added), com::kSOk);
    EXPECT_EQ(added, kFalse);
    // The odd value set before the call would have been replaced by 0x10 if Add had treated the
    // node as a folder before looking at its parent.
    EXPECT_EQ(AttributesOf(folder), 0x1234);
    int32_t position = 0;
    folder->get_lPosition(&position);
    EXPECT_EQ(position, 0);

    // Without a source path: a folder of size 0.
    folder->put_lAttributes(0);
    // S_OK says just that the call was carried out; whether the node was linked is told by
    // `added`. Attribute 0x10 marks a directory, and linking also moves the position from 0 to -1.
    ASSERT_EQ(folder->Add(root, kFalse, &added), com::kSOk);
    EXPECT_EQ(added, kTrue);
    EXPECT_EQ(AttributesOf(folder), 0x10);
    EXPECT_EQ(LengthOf(folder), 0u);
    folder->get_lPosition(&position);
    EXPECT_EQ(position, -1);

    // With a path: the file's attributes AND 0xFF and its size.
    const std::string path = (folder_ / "movie.mpg").string();
    // The stream is a temporary, closed at the end of this statement, so the 3000 bytes are on
    // disk before Add asks for the file's size.
    std::ofstream(path) << std::string(3000, 'x');
    ICdpFileSysNode* file = NewNode("MOVIE.MPG");
    Text source(path);
    // The source has to be set before Add, which decides by it whether the node becomes a folder
    // or a file.
    file->put_bsSource(source.get());
    ASSERT_EQ(file->Add(folder, kFalse, &added), com::kSOk);
    EXPECT_EQ(added, kTrue);
    // The exact attributes depend on the system the test runs on, so two things are checked: no
    // bit above the low eight, and no directory bit.
    EXPECT_EQ(AttributesOf(file) & ~0xFF, 0);
    EXPECT_EQ(AttributesOf(file) & 0x10, 0);
    EXPECT_EQ(LengthOf(file), 3000u);

    // A path that is not there: attributes 0, size 0xFFFFFFFF; the node is linked all the same.
    ICdpFileSysNode* gone = NewNode("GONE");
    Text missing((folder_ / "missing.bin").string());
    gone->put_bsSource(missing.get());
    // The true flag puts the node before its siblings. GONE is therefore found ahead of MOVIE.MPG
    // further down, although it was added later.
    ASSERT_EQ(gone->Add(folder, kTrue, &added), com::kSOk);
    EXPECT_EQ(added, kTrue);
    EXPECT_EQ(AttributesOf(gone), 0);
    EXPECT_EQ(LengthOf(gone), 0xFFFFFFFFu);

    // A node cannot go below itself.
    ASSERT_EQ(folder->Add(file, kFalse, &added), com::kSOk);
    // FOLDER already holds MOVIE.MPG, so linking it below that file would close a loop. The
    // refusal shows in `added` alone; the call itself answers S_OK.
    EXPECT_EQ(added, kFalse);

    // Releasing the objects of linked nodes keeps the tree.
    file->Release();
    gone->Release();
    folder->Release();
    ICdpFileSysNode* child = nullptr;
    ASSERT_EQ(root->Child(&child), com::kSOk);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(NameOf(child), "FOLDER");
    ICdpFileSysNode* first = nullptr;
    ASSERT_EQ(child->Child(&first), com::kSOk);
    EXPECT_EQ(NameOf(first), "GONE"); // added at the beginning
    ICdpFileSysNode* next = nullptr;
    ASSERT_EQ(first->Next(&next), com::kSOk);
    EXPECT_EQ(NameOf(next), "MOVIE.MPG");
    // Starts as a non-null pointer so that the null at the end of the list must have been written
    // by Next. It carries no reference of its own, so nothing is released through it.
    ICdpFileSysNode* after = root;
    ASSERT_EQ(next->Next(&after), com::kSOk);
    EXPECT_EQ(after, nullptr);
    ICdpFileSysNode* up = nullptr;
    ASSERT_EQ(next->Parent(&up), com::kSOk);
    EXPECT_EQ(NameOf(up), "FOLDER");
    ICdpFileSysNode* found = nullptr;
    // The search path starts below the node that is asked: the name ROOT is not part of it, and a
    // backslash separates the levels.
    Text query("FOLDER\\MOVIE.MPG");
    ASSERT_EQ(root->SearchFileSystem(query.get(), &found), com::kSOk);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(LengthOf(found), 3000u);
    com::VARIANT_BOOL exists = kFalse;
    found->Exist(&exists);
    EXPECT_EQ(exists, kTrue);
    // Borrowing objects never destroy their node.
    for (ICdpFileSysNode* view : {child, first, next, up, found}) view->Release();
    // Asking again after the views are gone shows that the node behind them is still in the tree.
    // `root` is released last because the walk starts from it.
    ASSERT_EQ(root->Child(&child), com::kSOk);
    EXPECT_EQ(NameOf(child), "FOLDER");
    child->Release();
    root->Release();
}

TEST_F(ImageFileClasses, SizesTravelAsTheirLow32Bits) {
    ICdpFileSysNode* root = NewNode("ROOT");
    com::VARIANT size;
    size.vt = com::kVtUI8;
    size.ullVal = 0x1FFFFFFFFull;
    root->put_lLength(size); // the high 32 bits are set to 0
    EXPECT_EQ(LengthOf(root), 0xFFFFFFFFu);
    com::VARIANT_BOOL added = kFalse;
    // Two files of 0xF0000000 bytes each fit in 32 bits alone, but their sum does not, which is
    // the case the total below is about.
    for (const char* name : {"A", "B"}) {
        ICdpFileSysNode* file = NewNode(name);
        size.ullVal = 0xF0000000ull;
        file->SetSize(size);
        file->put_lAttributes(0);
        // Linked through the library as it is (Add would make a node without source a folder).
        file->Add(root, kFalse, &added);
        // These two calls have to follow Add: linking a node without a source sets the directory
        // bit and size 0, so the file attribute and the size are put back here.
        file->put_lAttributes(0x20);
        file->put_lLength(size);
        file->Release();
    }
    com::VARIANT total;
    total.vt = com::kVtEmpty;
    // The root was not linked by Add and so did not get the directory bit that way; it is set by
    // hand before the total is taken.
    root->put_lAttributes(0x10);
    ASSERT_EQ(root->GetTotalSize(kTrue, &total), com::kSOk);
    EXPECT_EQ(total.vt, com::kVtEmpty);
    // The sum is 0x1E0000000, of which 0xE0000000 is left. As in LengthOf, the number goes into
    // the union while the variant's type stays what the caller set.
    EXPECT_EQ(total.ullVal, (0xF0000000ull * 2) & 0xFFFFFFFFull); // a tree over 4 GiB: its low 32 bits
    root->Release();
}

TEST_F(ImageFileClasses, ImageDataTextsTimesAndBytes) {
    ICdpImageData* image = Make<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
    ASSERT_NE(image, nullptr);
    // Longer than the widest field in the table (255), so each of the texts has to be cut.
    const std::string longText(300, 'v');
    Text text(longText);
    // Pairs of member pointers let one loop cover all the fields. `width` is the number of
    // characters that come back: a 32-wide field returns 32 of them, so no place in it is lost to
    // a terminator.
    struct Field {
        com::HRESULT (ICdpImageData::*put)(com::BSTR);
        com::HRESULT (ICdpImageData::*get)(com::BSTR*);
        size_t width;
    } const fields[] = {
        {&ICdpImageData::put_bsSytem, &ICdpImageData::get_bsSytem, 32},
        {&ICdpImageData::put_bsVolume, &ICdpImageData::get_bsVolume, 32},
        {&ICdpImageData::put_bsVolumeSet, &ICdpImageData::get_bsVolumeSet, 128},
        {&ICdpImageData::put_bsPublisher, &ICdpImageData::get_bsPublisher, 128},
        {&ICdpImageData::put_bsPreparer, &ICdpImageData::get_bsPreparer, 128},
        {&ICdpImageData::put_bsApplication, &ICdpImageData::get_bsApplication, 128},
        {&ICdpImageData::put_bsCopyright, &ICdpImageData::get_bsCopyright, 37},
        {&ICdpImageData::put_bsAbstract, &ICdpImageData::get_bsAbstract, 37},
        {&ICdpImageData::put_bsBibliography, &ICdpImageData::get_bsBibliography, 37},
        {&ICdpImageData::put_bsStartupDirXA, &ICdpImageData::get_bsStartupDirXA, 255},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.width);
        // A text that is too long is accepted and cut, not refused, which is why S_OK is expected
        // here.
        ASSERT_EQ((image->*field.put)(text.get()), com::kSOk);
        com::BSTR back = nullptr;
        ASSERT_EQ((image->*field.get)(&back), com::kSOk);
        EXPECT_EQ(TakeText(back), longText.substr(0, field.width));
    }

    // 2004-06-13 was a Sunday: stored as day 1 of the week; the DATE comes back.
    com::SYSTEMTIME sunday;
    // The day of the week is left unset, and a DATE does not carry one, so the stored day checked
    // below has to be worked out from the date.
    sunday.wYear = 2004;
    sunday.wMonth = 6;
    sunday.wDay = 13;
    sunday.wHour = 10;
    sunday.wMinute = 20;
    sunday.wSecond = 30;
    com::DATE date = 0.0;
    ASSERT_NE(com::SystemTimeToVariantTime(&sunday, &date), 0);
    ASSERT_EQ(image->put_stVolumeTime(date), com::kSOk);
    com::DATE back = 0.0;
    image->get_stVolumeTime(&back);
    EXPECT_DOUBLE_EQ(back, date);
    image->put_stTime(date);
    image->get_stTime(&back);
    // A tolerance of 1e-9 days is less than a tenth of a millisecond, which allows for rounding in
    // the conversion but not for a lost second.
    EXPECT_NEAR(back, date, 1e-9);
    // Read from the library's structure because the interface gives back just the DATE. SYSTEMTIME
    // counts Sunday as 0, so the stored number is one higher.
    EXPECT_EQ(LibraryImageDataOf(image)->volumeTime.dayOfWeek, 1);

    // The first 4 bytes of the application-use field travel through a 64-bit address.
    uint8_t bytes[4] = {1, 2, 3, 4};
    com::VARIANT address;
    address.vt = com::kVtUI8;
    // The variant carries the address as a number and nothing about the length, so the caller must
    // supply at least the 4 bytes that are copied and keep them alive during the call.
    address.ullVal = reinterpret_cast<uintptr_t>(bytes);
    ASSERT_EQ(image->put_abApplicationUse(address), com::kSOk);
    uint8_t out[4] = {};
    address.ullVal = reinterpret_cast<uintptr_t>(out);
    ASSERT_EQ(image->get_abApplicationUse(&address), com::kSOk);
    // Checks the first and the last byte at once: 1 + 4 * 10 = 41.
    EXPECT_EQ(out[0] + out[3] * 10, 41);
    // An address of 0 is refused in both directions with E_FAIL, before anything could be copied
    // from or to it.
    com::VARIANT zero;
    zero.vt = com::kVtUI8;
    EXPECT_EQ(image->put_MacVolumeInfo(zero), com::kEFail);
    EXPECT_EQ(image->get_MacVolumeInfo(&zero), com::kEFail);

    // The dummy value 1 makes sure that the null is written by GetEngine, which succeeds even
    // though it has no object to give.
    com::IDispatch* engine = reinterpret_cast<com::IDispatch*>(1);
    EXPECT_EQ(image->GetEngine(&engine), com::kSOk);
    EXPECT_EQ(engine, nullptr);
    image->Release();
}

TEST_F(ImageFileClasses, BuildersOverATree) {
    ICdpFileSysNode* root = NewNode("ROOT");
    ICdpImageData* image = Make<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
    ICdpDBFSysInterface* data = Make<ICdpDBFSysInterface>(CLSID_CdpDBFSysInterface, IID_ICdpDBFSysInterface);
    ASSERT_NE(data, nullptr);
    root->put_lAttributes(0x10);
    ASSERT_EQ(data->SetDataBase(root, nullptr), com::kSOk);
    // The very object passed to SetDataBase comes back, with a reference added for the caller,
    // hence the Release.
    ICdpFileSysNode* back = nullptr;
    data->GetDataBase(&back);
    EXPECT_EQ(back, root);
    back->Release();
    int32_t blocks = 0;
    data->Size(&blocks);
    EXPECT_EQ(blocks, 19); // the lead blocks and the root folder
    image->SetFileSystemInterface(data);
    // The getter's reference and the one from Make are both released below; from then on the image
    // data's own reference keeps the interface alive for the builders.
    ICdpDBFSysInterface* kept = nullptr;
    image->GetFileSystemInterface(&kept);
    EXPECT_EQ(kept, data);
    kept->Release();
    data->Release(); // the image data keeps it

    ICdpVcdFileSysInterface* vcd =
        Make<ICdpVcdFileSysInterface>(CLSID_CdpVcdFileSysInterface, IID_ICdpVcdFileSysInterface);
    com::VARIANT_BOOL ok = kTrue;
    ASSERT_EQ(vcd->Initialize(root, image, nullptr, nullptr, 0.0, kFalse, &ok), com::kSOk);
    EXPECT_EQ(ok, kFalse); // no MPEG folder in the tree
    // The new node has no source, so Add makes it a folder. The tree keeps it after its object has
    // been released, and the second Initialize can find it.
    ICdpFileSysNode* mpeg = NewNode("MPEGAV");
    com::VARIANT_BOOL added = kFalse;
    mpeg->Add(root, kFalse, &added);
    mpeg->Release();
    // With the folder in place the same builder object accepts the tree, so a failed Initialize
    // does not prevent another try.
    ASSERT_EQ(vcd->Initialize(root, image, nullptr, nullptr, 38000.5, kTrue, &ok), com::kSOk);
    EXPECT_EQ(ok, kTrue);
    vcd->Release();

    ICdpDvdFileSysInterface* dvd =
        Make<ICdpDvdFileSysInterface>(CLSID_CdpDvdFileSysInterface, IID_ICdpDvdFileSysInterface);
    ASSERT_EQ(dvd->Initialize(root, image, nullptr, nullptr, 0.0, &ok), com::kSOk);
    EXPECT_EQ(ok, kFalse);
    com::VARIANT_BOOL read = kFalse;
    com::VARIANT none;
    // Read answers true with empty variants even though Initialize has just answered false, so its
    // answer does not tell whether the builder was set up.
    EXPECT_EQ(dvd->Read(none, &none, none, &none, &read), com::kSOk);
    EXPECT_EQ(read, kTrue);
    dvd->Release();
    image->Release();
    root->Release();
}

TEST_F(ImageFileClasses, ImageReaderWithoutAnImageRefusesSafely) {
    ICdi* cdi = Make<ICdi>(CLSID_Cdi, IID_ICdi);
    ASSERT_NE(cdi, nullptr);
    int32_t answer = -1;
    // A null path is not an error of the call: the HRESULT is S_OK and the refusal is the 0 in
    // `answer`, which started at -1. The calls that follow work on a reader without an image.
    ASSERT_EQ(cdi->Initialize(nullptr, kTrue, &answer), com::kSOk);
    EXPECT_EQ(answer, 0);
    com::VARIANT buffer; // address 0
    buffer.vt = com::kVtUI8;
    ASSERT_EQ(cdi->GetPVD(&buffer, &answer), com::kSOk);
    EXPECT_EQ(answer, 0);
    ICdpFileData* entry = nullptr;
    com::VARIANT handle;
    ASSERT_EQ(cdi->FindFirst(0, &entry, &handle), com::kSOk);
    // The caller gets an entry object even when nothing was found and must release it; the handle
    // of 0 is what says that there is no search.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(handle.vt, com::kVtUI8);
    EXPECT_EQ(handle.ullVal, 0u);
    entry->Release();
    // A handle the reader never made: false, and a new empty entry all the same.
    com::VARIANT bogus;
    bogus.vt = com::kVtUI8;
    bogus.ullVal = 0x123456789ABCull;
    com::VARIANT_BOOL more = kTrue;
    ASSERT_EQ(cdi->FindNext(bogus, &entry, &more), com::kSOk);
    EXPECT_EQ(more, kFalse);
    ASSERT_NE(entry, nullptr);
    com::BSTR name = nullptr;
    entry->get_bsName(&name);
    EXPECT_EQ(TakeText(name), "");
    entry->Release();
    EXPECT_EQ(cdi->FindClose(bogus, &more), com::kSOk);
    EXPECT_EQ(more, kFalse);
    com::VARIANT read;
    read.vt = com::kVtUI8;
    // Starts at 77 so that the 0 expected below shows that Read writes the count also when it
    // answers false.
    read.ullVal = 77;
    EXPECT_EQ(cdi->Read(bogus, &buffer, bogus, &read, &more), com::kSOk);
    EXPECT_EQ(more, kFalse);
    EXPECT_EQ(read.ullVal, 0u);
    // Open makes no call: the handle's type becomes VT_UI8 and its value stays.
    com::VARIANT opened;
    opened.vt = com::kVtI4;
    opened.ullVal = 5;
    ASSERT_EQ(cdi->Open(0, &opened), com::kSOk);
    EXPECT_EQ(opened.vt, com::kVtUI8);
    EXPECT_EQ(opened.ullVal, 5u);
    cdi->Release();
}

TEST_F(ImageFileClasses, FileDataKeepsValuesButNotTimes) {
    ICdpFileData* entry = Make<ICdpFileData>(CLSID_CdpFileData, IID_ICdpFileData);
    ASSERT_NE(entry, nullptr);
    com::DATE before = 0.0;
    entry->get_stTimeCreation(&before);
    // A DATE counts days from 1899-12-30, and 1601-01-01 lies 109205 days before that. The value
    // read here is kept in `before` to show that the put below changes nothing.
    EXPECT_EQ(before, -109205.0);                             // FILETIME 0: 1601-01-01
    EXPECT_EQ(entry->put_stTimeCreation(38000.0), com::kSOk); // accepted, not stored
    com::DATE date = 0.0;
    entry->get_stTimeCreation(&date);
    EXPECT_EQ(date, before);
    const std::string longName(400, 'n');
    Text name(longName);
    entry->put_bsName(name.get());
    com::BSTR back = nullptr;
    entry->get_bsName(&back);
    // 259 characters are kept of the 400, which together with a terminator makes 260.
    EXPECT_EQ(TakeText(back), longName.substr(0, 259));
    // In contrast to the times, the position is stored and comes back as it was given.
    entry->put_lPosition(1234);
    int32_t position = 0;
    entry->get_lPosition(&position);
    EXPECT_EQ(position, 1234);
    entry->Release();
}

} // namespace
} // namespace recording
