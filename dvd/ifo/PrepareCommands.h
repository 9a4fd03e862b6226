// The command preparation a build runs over the project before it reads the navigation: the generated
// remote-control menus and the resolution of jump-anywhere commands, which both add program chains and
// rewrite commands in the project itself.
#pragma once

class DREditor;

// In this order: the remote-control menus (the title-number register read, the per-title dispatchers
// of keys 2 to 7), then the jump-anywhere steps (end-action dispatchers in the destinations'
// post-commands, direct jumps or manager trampolines, the title sets' dispatchers; the project's
// jump-anywhere flag is cleared). Program chains made before a failure stay in the project; the
// failure's std::runtime_error passes through.
void PrepareCommands(DREditor& root);
