#pragma once
// Lets go of the program's code pages once they have done their work. The start
// runs much code that an idle program never needs again, and every page the
// process keeps mapped makes each of its wake-ups dearer on a paravirtualised
// machine (about 0.3 ms more per wake-up for 150 MiB mapped, measured on ours).

#include <cstddef>

namespace lexora {

// Unmaps the pages of every loaded object's read-only segments (its code and
// constants): exactly the clean, file-backed pages the kernel itself may drop
// under memory pressure. They stay in the page cache; what is used again comes
// back on first touch. Segments the loader wrote (data, relocation tables), and
// objects with code patched in place, are kept; nothing is released while a
// debugger is attached, whose breakpoints live in such pages. Returns the size
// of the address ranges let go of.
std::size_t ReleaseResidentCode();

}  // namespace lexora
