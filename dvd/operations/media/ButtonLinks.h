// Where a menu button leads: the first link command of its highlight layer, as the names it holds
// and as the program chain and entry point of the project those names find.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class EntryPointEditor;
class PGCEditor;
namespace MenuCore {
class MenuItemEditor;
}

// The result of a button without a link command.
inline constexpr int32_t kErrMenuItemHasNoLink = -43017;

// 0 with the chain name and entry-point name of the first command of kind 3 in the item's highlight
// layer (a link to a chain whose name is empty counts as none); kErrMenuItemHasNoLink, names empty,
// for an unbound item or one without such a command. Returned, not thrown.
[[nodiscard]] int32_t GetButtonLinkNames(MenuCore::MenuItemEditor& item, std::string& pgcName,
                                         std::string& entryPointName);
// GetButtonLinkNames; on 0 the chain is looked up by name in the project and, when the entry-point
// name is not empty, the entry point by name in that chain. Names that find nothing leave the
// editors unbound (the result stays 0); without a link both are unbound.
[[nodiscard]] int32_t GetButtonLinkTarget(DREditor& project, MenuCore::MenuItemEditor& item, PGCEditor& pgc,
                                          EntryPointEditor& entryPoint);
