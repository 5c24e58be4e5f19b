#pragma once
// An undo journal for the pages of a record file. The engine syncs a file by
// writing its changed pages one after another; a process that dies, or a
// machine that loses power, between two of those writes leaves a file in
// which a split page may point at a page that never reached the disk, and the
// records moved there are gone. The journal keeps the earlier content of
// every byte range that the engine overwrites until its next fsync of the
// file, flushed to disk before the overwrite, so recovery can put the file
// back as it was after the last completed sync.
//
// The journal hooks the engine's own file calls (write, pwrite, ftruncate,
// fsync) and knows its file by device and inode, so every descriptor the
// engine opens on it is journaled; other files pass straight through.
#include <db_cxx.h>

#include <string>

// Journals db's file (already open) into journalPath. false when the journal
// cannot be created; the file then works without one.
bool AttachPageJournal(Db& db, const std::string& journalPath);
// Stops journaling. The journal file is removed unless keep is set (writes
// since the last sync may have to be undone at the next open).
void DetachPageJournal(const std::string& journalPath, bool keep = false);
// true while writes to the journal's file are not yet covered by a completed sync.
bool PageJournalPending(const std::string& journalPath);

// Restores filePath from a journal left by a process that ended between a
// write and the following sync, and removes the journal. A journal written
// for another file of that name (its engine file id or size do not match) is
// discarded unapplied. true when there was nothing to undo or the undo
// succeeded.
bool RollBackPageJournal(const std::string& filePath, const std::string& journalPath);
