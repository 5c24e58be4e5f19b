#pragma once
// Recovery of the record files after an unclean end (a crash or a kill while
// the store was open). The files carry no log, so the store leaves a note in
// its directory while it is open; finding that note at the next Open means
// the files are verified, and a damaged one is rebuilt from what can be
// salvaged of it, the original kept beside it.
#include <string>

bool UncleanEndNoted(const std::string& directory);
bool NoteStoreOpen(const std::string& directory);
void NoteStoreClosed(const std::string& directory);

// Verifies directory + fileName when it exists and rebuilds it when damaged.
// false when a damaged file could not be rebuilt (it is then left as it was).
bool RepairIfDamaged(const std::string& directory, const std::string& fileName);
