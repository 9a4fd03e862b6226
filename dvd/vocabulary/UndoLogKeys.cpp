// Key definitions of the undo log: the undo root, its two stacks, action records and change records.
#include "dvd/vocabulary/UndoLogKeys.h"

#include <iterator>
#include <string>

#include "dvd/tree/AVTreeKey.h"

// Subtree keys are declared by name; the others take their defaults by reference from these.
namespace {
// Builds the four key tables of the undo log, from the root down to single change records. Each
// namespace defines its keys, lists their addresses in kKeys and hands that range to kGroup. Both
// stack keys of the root use the one UndoStackKeys table, whose two arrays hold the records laid
// out by ActionKeys and ChangeKeys.
constexpr int32_t kNoUndoNumber = 0;
constexpr bool kUndoNotSet = false;
// Stands above the keys because objects in one file are initialised in order of definition: the
// string exists before name and path take it by reference.
const std::string kNoUndoText;
} // namespace

// clang-format off

namespace UndoLog::UndoRootKeys {
// The last argument is the key's place in kKeys, counted from 0: lastUndoSN 0, RedoStack 1,
// UndoStack 2.
const AVTreeKey lastUndoSN = AVTreeKey::MakeIntRef("lastUndoSN", kNoUndoNumber, 0);
const AVTreeKey RedoStack = AVTreeKey::MakeTree("RedoStack", 1);
const AVTreeKey UndoStack = AVTreeKey::MakeTree("UndoStack", 2);
constinit const AVTreeKey* const kKeys[] = {
    &lastUndoSN, &RedoStack, &UndoStack,
};
constinit const KeyGroup kGroup{nullptr, nullptr, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace UndoLog::UndoRootKeys

namespace UndoLog::UndoStackKeys {
const AVTreeKey ActionArray = AVTreeKey::MakeArray("ActionArray", 0);
const AVTreeKey an = AVTreeKey::MakeIntRef("an", kNoUndoNumber, 1);
const AVTreeKey cn = AVTreeKey::MakeIntRef("cn", kNoUndoNumber, 2);
const AVTreeKey UndoArray = AVTreeKey::MakeArray("UndoArray", 3);
constinit const AVTreeKey* const kKeys[] = {
    &ActionArray, &an, &cn, &UndoArray,
};
constinit const KeyGroup kGroup{nullptr, nullptr, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace UndoLog::UndoStackKeys

namespace UndoLog::ActionKeys {
// Start and End are both inclusive: an action made of changes 5 to 7 has Start 5 and End 7.
const AVTreeKey End = AVTreeKey::MakeIntRef("End", kNoUndoNumber, 0);
const AVTreeKey ID = AVTreeKey::MakeIntRef("ID", kNoUndoNumber, 1);
const AVTreeKey Repeated = AVTreeKey::MakeBoolRef("Repeated", kUndoNotSet, 2);
const AVTreeKey Start = AVTreeKey::MakeIntRef("Start", kNoUndoNumber, 3);
const AVTreeKey Type = AVTreeKey::MakeIntRef("Type", kNoUndoNumber, 4);
constinit const AVTreeKey* const kKeys[] = {
    &End, &ID, &Repeated, &Start, &Type,
};
constinit const KeyGroup kGroup{nullptr, nullptr, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace UndoLog::ActionKeys

namespace UndoLog::ChangeKeys {
const AVTreeKey cn = AVTreeKey::MakeIntRef("cn", kNoUndoNumber, 0);
const AVTreeKey data = AVTreeKey::MakeTree("data", 1);
const AVTreeKey from = AVTreeKey::MakeIntRef("from", kNoUndoNumber, 2);
const AVTreeKey name = AVTreeKey::MakeStringRef("name", kNoUndoText, 3);
const AVTreeKey path = AVTreeKey::MakeStringRef("path", kNoUndoText, 4);
const AVTreeKey to = AVTreeKey::MakeIntRef("to", kNoUndoNumber, 5);
// The default 0 is itself a valid kind of change, and 0 is also a valid index in from and to, so
// only type tells whether those two carry a meaning.
const AVTreeKey type = AVTreeKey::MakeIntRef("type", kNoUndoNumber, 6);
constinit const AVTreeKey* const kKeys[] = {
    &cn, &data, &from, &name, &path, &to, &type,
};
constinit const KeyGroup kGroup{nullptr, nullptr, std::begin(kKeys), std::end(kKeys), nullptr, nullptr};
} // namespace UndoLog::ChangeKeys
