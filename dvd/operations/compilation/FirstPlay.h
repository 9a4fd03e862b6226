// The program chain a project's disc starts with: the target of its first-play chain's link.
#pragma once

class DREditor;
class PGCEditor;

// Binds `chain` to the program chain that the first link command (command type 3) of the project's
// first-play chain's pre-commands leads to, by its main destination's name. `chain` is left unbound
// when the project has no first-play chain, the chain has no link command, the destination is empty
// or no program chain has that name. Editor errors of an unbound project pass through.
void GetFirstPlayTarget(DREditor& project, PGCEditor& chain);
