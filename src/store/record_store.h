#pragma once
// The PC-side record store: registered readers ("DeviceInfo.db"), the user
// directory ("Emp.db") and enrolment data per reader and user
// ("EnrollData.db"), each a Berkeley DB B-tree file without an environment.
//
// Every operation is atomic against every other (one store-wide lock) and
// every write or delete is synced to its file before it returns. Each file has
// one cursor: FirstX restarts the only iteration over that file.
//
// What the store promises: a write it acknowledged survives a crash, a kill,
// a power cut (on a disk that honours its flushes) and a full disk; a write
// that fails leaves the records acknowledged before it. A damaged or foreign
// file is repaired from its records or refused, never handed to the engine
// unchecked.
#include <db_cxx.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "store/file_cursor.h"
#include "store/record_layouts.h"
#include "store/record_values.h"

constexpr uint8_t STORE_OK = 0;
constexpr uint8_t STORE_ERROR = 1;
constexpr uint8_t STORE_NO_RECORD = 2;
constexpr uint8_t STORE_NO_DEVICE = 5;
constexpr uint8_t STORE_FINGER_TAKEN = 6;
constexpr uint8_t STORE_NO_TEMPLATE = 7;
constexpr uint8_t STORE_NO_PHOTO = 9;

// One value of the device file as it stands. A value of another length than
// a device record (a file written elsewhere) is reported by its key and not
// read: whatever its bytes say would be a guess.
struct DeviceEntry {
  uint8_t id = 0;
  bool readable = false;
  DeviceRecord record{};  // zero unless readable
};

class CRecordStore {
 public:
  CRecordStore();
  ~CRecordStore();
  CRecordStore(const CRecordStore&) = delete;
  CRecordStore& operator=(const CRecordStore&) = delete;

  // directory ends with '/'. 0 = all three files open, 1 = a file failed
  // (then none stays open and every operation fails).
  int Open(const std::u16string& directory);
  void Close();
  bool IsOpen() const;
  // Why the last Open returned 1: the file and the reason.
  std::u16string OpenFailure() const;
  // What the last Open did that the operator must hear of (a file repaired,
  // the store opened read-only), one text each; empty when nothing.
  std::vector<std::u16string> OpenNotices() const;
  // Set when the folder does not allow crash-safe writes: every write is
  // then refused and this says why.
  std::u16string WriteRefusal() const;

  bool CloseUserCursor();
  bool CloseEnrollCursor();
  bool CloseDeviceCursor();

  // Devices. The bool writes and deletes return true when they failed.
  bool PutDevice(uint8_t devId, const DeviceRecord& record);
  bool DeleteDevice(uint8_t devId);
  bool UpdateDevice(uint8_t oldDevId, const DeviceRecord& record);  // moves to record.deviceInfo.deviceId
  uint8_t GetDevice(uint8_t devId, DeviceRecord* record);           // record may be null
  bool DeviceExists(uint8_t devId);
  bool FirstDevice(DeviceRecord& record);
  bool NextDevice(DeviceRecord& record);
  // The same walk, unreadable values included.
  bool FirstDeviceEntry(DeviceEntry& entry);
  bool NextDeviceEntry(DeviceEntry& entry);
  uint8_t FindDeviceByName(std::u16string_view name, uint8_t& devId);
  bool DeviceNameExists(std::u16string_view name);

  // Users.
  uint8_t PutUserName(uint32_t userId, std::u16string_view name);
  uint8_t PutUserPhoto(uint32_t userId, const uint8_t* bytes, size_t length);
  uint8_t DeleteUserRecord(uint32_t userId);
  uint8_t DeleteUserPhoto(uint32_t userId);
  uint8_t GetUser(uint32_t userId, UserRecord& header);
  // On STORE_OK hands over a new[] array of exactly length bytes that the
  // caller releases with delete[]; allocates nothing otherwise.
  uint8_t GetUserPhoto(uint32_t userId, uint8_t*& photo, uint32_t& length);
  bool UserExists(uint32_t userId);
  bool FirstUser(UserRecord& header);
  bool NextUser(UserRecord& header);

  // Enrolment data of (device, user).
  uint8_t AddEnrollUser(uint8_t devId, uint32_t userId);
  uint8_t SetEnrollCard(uint8_t devId, uint32_t userId, uint32_t cardId);
  uint8_t AddTemplate(uint8_t devId, uint32_t userId, uint8_t finger, uint8_t level,
                      const FingerTemplate& fingerTemplate);
  uint8_t GetEnrollHeader(uint8_t devId, uint32_t userId, EnrollHeader& header);
  uint8_t GetTemplate(uint8_t devId, uint32_t userId, uint8_t finger, FingerTemplate& fingerTemplate);
  bool DeleteEnroll(uint8_t devId, uint32_t userId);  // true = failed
  bool FirstEnroll(EnrollHeader& header);
  bool NextEnroll(EnrollHeader& header);
  void ChangeEnrollDevice(uint8_t oldDevId, uint8_t newDevId);
  void DeleteDeviceEnrolls(uint8_t devId);
  // One reader's enrolment headers, in key order, read by key range: only
  // that reader's records and only their 20 header bytes are read.
  // STORE_ERROR when the walk failed or a value of the range is shorter than
  // its header (such a record is left out; `headers` holds the others).
  // The FirstEnroll/NextEnroll iteration is left where it was.
  uint8_t GetDeviceEnrolls(uint8_t devId, std::vector<EnrollHeader>& headers);

 private:
  using Bytes = std::vector<uint8_t>;

  // Engine calls on one file. They return the engine's result: 0,
  // DB_NOTFOUND, or another failure.
  int Fetch(Db* db, const void* key, uint32_t keySize, Bytes& value);
  // A write that failed may have left pages of the file half written in the
  // engine's cache and on disk: the file is put back as it was after its
  // last sync and opened afresh, and the store stays marked unclean, so the
  // next Open verifies every file.
  int Failed(Db* db, int result);
  FileCursor& CursorOf(Db* db);
  int OpenFiles(const std::string& path, bool readOnly);
  void CloseFiles(bool keepJournals);
  int Store(Db* db, const void* key, uint32_t keySize, const void* value, size_t valueSize, bool sync = true);
  int Erase(Db* db, const void* key, uint32_t keySize, bool sync = true);
  int SyncFile(Db* db);  // after writes made with sync = false
  // Cursor step (DB_FIRST restarts): copies the first outSize bytes of the
  // value; false at the end or on failure.
  bool Step(Db* db, FileCursor& cursor, uint32_t flag, void* out, size_t outSize);
  static void CloseCursor(FileCursor& cursor);
  // The same step, handing over the entry's key and value as they are.
  bool StepEntry(Db* db, FileCursor& cursor, uint32_t flag, Dbt& key, Dbt& data);
  // The bytes of an entry the engine handed over (an empty one may have no pointer).
  static ValueBytes EntryBytes(const Dbt& entry) {
    return {static_cast<const uint8_t*>(entry.get_data()), entry.get_size()};
  }
  bool StepDeviceEntry(uint32_t flag, DeviceEntry& entry);
  void CloseLocked();

  // Partial reads: the first `size` bytes of a value (fewer when it is
  // shorter; `got` says how many), copied out of the engine's memory.
  int FetchHead(Db* db, const void* key, uint32_t keySize, void* out, uint32_t size, uint32_t& got);
  // The records keyed with devId, by key range, each with its key's user id
  // and as much of its header as the value holds (`got`). Uses a cursor of
  // its own, closed before it returns, so callers may write afterwards.
  struct DeviceEnrollEntry {
    uint32_t userId;
    EnrollHeader header;
    uint32_t got;
  };
  int WalkDeviceEnrolls(uint8_t devId, std::vector<DeviceEnrollEntry>& entries);

  uint8_t GetDeviceLocked(uint8_t devId, DeviceRecord* record);
  bool StepDevice(uint32_t flag, DeviceRecord& record);
  uint8_t FindDeviceLocked(std::u16string_view name, uint8_t& devId);

  mutable std::mutex lock;
  std::unique_ptr<Db> userDb;
  std::unique_ptr<Db> enrollDb;
  std::unique_ptr<Db> deviceDb;
  FileCursor userCursor;
  FileCursor enrollCursor;
  FileCursor deviceCursor;
  bool opened = false;
  std::u16string directory;
  bool unclean = false;         // a write failed since Open
  std::u16string writeRefusal;  // non-empty: opened read-only
  std::u16string openFailure;
  std::vector<std::u16string> openNotices;
};
