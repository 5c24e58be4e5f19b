#pragma once
// Checking the record files before the engine opens them. The files carry no
// log, so the store leaves a note in its directory while it is open, and at a
// clean close it records what each file looked like. A file is verified when
// the note says the last session ended uncleanly, or when the file is no
// longer what was recorded (another program changed it, or the disk did); a
// damaged file is rebuilt from what can be salvaged of it, the original kept
// beside it, or refused when nothing of it can be salvaged. Verifying and
// salvaging run in a child process with a time limit, so a file that makes
// the engine crash or loop cannot take the program with it.
#include <cstddef>
#include <string>
#include <vector>

// Makes the directory's entries (files created, renamed, removed) durable.
void SyncDirectory(const std::string& directory);

bool UncleanEndNoted(const std::string& directory);
bool NoteStoreOpen(const std::string& directory);
// Removes the open note, and records the identity of each file (size, times,
// inode, the engine's file id) so the next Open knows them unchanged.
void NoteStoreClosed(const std::string& directory, const std::vector<std::string>& fileNames);
// Removes the open note only: the next Open verifies every file.
void NoteStoreClosedUnclean(const std::string& directory);
bool SameAsAtCleanClose(const std::string& directory, const std::string& fileName);

struct FileCheck {
  enum Result { Absent, Usable, Repaired, Refused } result = Absent;
  size_t kept = 0;     // records of a repaired file
  size_t dropped = 0;  // salvaged items that fit no record
  std::string keptAs;  // the name the damaged original keeps
  std::string reason;  // why a file is refused
};

// Makes directory + fileName fit for the engine: clears what a killed
// creation left, refuses what is not a regular file, and, when verify is
// set, verifies the file and repairs a damaged one.
FileCheck CheckRecordFile(const std::string& directory, const std::string& fileName, bool verify);

// Salvage of one record file: the pairs whose key and value fit the file's
// record layout, and how many items of the salvager's output fit none.
struct SalvagedRecord {
  std::string key;
  std::string value;
};
std::vector<SalvagedRecord> SalvageRecords(const std::string& path, const std::string& fileName,
                                           size_t& dropped, bool& finished);
