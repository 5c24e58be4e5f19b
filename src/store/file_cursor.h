#pragma once
// The one iteration over a record file. The engine's cursor is let go before
// every write to the file and found again by its last key at the next step:
// an engine cursor that sits on a record while the record is deleted keeps
// the record's item on its page, marked deleted, and a sync then writes that
// page as it is; such a file fails verification after a crash.
#include <db_cxx.h>

#include <cstdint>
#include <vector>

class FileCursor {
 public:
  FileCursor() = default;
  ~FileCursor() { Close(); }
  FileCursor(const FileCursor&) = delete;
  FileCursor& operator=(const FileCursor&) = delete;

  // DB_FIRST starts the iteration; DB_NEXT continues after the last record
  // returned (skipping it, or landing on its successor when it was
  // deleted); DB_SET_RANGE starts at the first key not below key. The
  // engine's result: 0, DB_NOTFOUND or another failure.
  int Get(Db* db, Dbt& key, Dbt& data, uint32_t flag);
  // Lets go of the engine's cursor, keeping the position; call before a write.
  void Park();
  void Close();
  bool IsOpen() const { return cursor != nullptr || parked; }

 private:
  int Reopen(Db* db);

  Dbc* cursor = nullptr;
  bool parked = false;
  std::vector<uint8_t> lastKey;
};
