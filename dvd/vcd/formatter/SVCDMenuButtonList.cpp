// Collects a menu chain's buttons into a scratch list of its own.
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"

#include "dvd/model/PGCEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/MenuPGC.h"

// scratch_ is declared before buttons_, so it exists when buttons_ is bound to its node. The
// number range is discarded, only the collected items are kept, and without a valid menu the list
// stays empty.
SVCDMenuButtonList::SVCDMenuButtonList(PGCEditor& pgc)
    : scratch_(new AVTreeArray(InternName("scratch"))),
      buttons_(EditorLocator{scratch_->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr}) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetBackgroundSessionFile(pgc, menu);
    if (!menu.IsValid()) return;
    bool consecutive = false;
    uint32_t first = 0, last = 0;
    menu.GetButtonNumberRange(buttons_, consecutive, first, last);
}
