#pragma once
// An undo journal for the pages of a record file. The engine syncs a file by
// writing its changed pages one after another; a process that dies between
// two of those writes leaves a file in which a split page may point at a page
// that never reached the disk, and the records moved there are gone. The
// journal keeps the earlier content of every byte range that the engine
// overwrites until its next fsync of the file, so recovery can put the file
// back as it was after the last completed sync.
//
// The journal hooks the engine's own file calls (write, pwrite, ftruncate,
// fsync); files that are not attached pass straight through.
#include <db_cxx.h>

#include <string>

// Journals db's file (already open) into journalPath. false when the journal
// cannot be created; the file then works without one.
bool AttachPageJournal(Db& db, const std::string& journalPath);
// Stops journaling the file whose descriptor db had; call after closing db.
// Removes the journal file.
void DetachPageJournal(const std::string& journalPath);

// Restores filePath from a journal left by a process that ended between a
// write and the following fsync, and empties the journal. true when there was
// nothing to undo or the undo succeeded.
bool RollBackPageJournal(const std::string& filePath, const std::string& journalPath);
