// Record files written by someone else: any keys and values in the three
// files, read (and partly rewritten) through every store operation and the
// enrolled-users list.
#include <db_cxx.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "fuzz_scratch.h"
#include "platform/debug_output.h"
#include "platform/text_codec.h"
#include "store/record_store.h"
#include "ui/enrol/enrolled_users.h"

namespace {

// WriteFiles picks one of these by an input byte modulo 3, and the store opens them by name in the
// scratch directory.
constexpr const char* FILE_NAMES[] = {"DeviceInfo.db", "Emp.db", "EnrollData.db"};

// One directory per process, shared by every run; WriteFiles empties it first, so no run sees
// records left by an earlier one.
const std::string& Directory() { return ScratchDirectory("records"); }

// Records as the input spells them: a file byte, a key length (0..11), a
// value length (two bytes), then the key and value bytes.
void WriteFiles(FuzzInput& input) {
  for (const auto& entry : std::filesystem::directory_iterator(Directory()))
    std::filesystem::remove_all(entry.path());
  std::unique_ptr<Db> files[3];
  for (int i = 0; i < 3; ++i) {
    // DB_CXX_NO_EXCEPTIONS makes open and put report errors through return codes instead of
    // throwing.
    files[i] = std::make_unique<Db>(nullptr, DB_CXX_NO_EXCEPTIONS);
    // If any file fails to open, no records are written at all.
    if (files[i]->open(nullptr, (Directory() + FILE_NAMES[i]).c_str(), nullptr, DB_BTREE, DB_CREATE, 0600) != 0)
      return;
  }
  // At most 64 records. Example: bytes 01 05 03 00, then five key bytes and three value bytes, put
  // a 5-byte key with a 3-byte value into Emp.db (1 % 3 = 1, 5 % 12 = 5, 0x0003 % 4096 = 3).
  for (int record = 0; record < 64 && !input.Empty(); ++record) {
    const uint8_t file = input.Byte() % 3;
    std::vector<uint8_t> key(input.Byte() % 12);
    std::vector<uint8_t> value(input.U16() % 4096);
    // Take returns fewer bytes once the input runs out, so the key and value shrink to the bytes
    // that were actually there.
    key.resize(input.Take(key.data(), key.size()));
    value.resize(input.Take(value.data(), value.size()));
    if (key.empty()) continue;  // the engine refuses an empty key
    Dbt k(key.data(), static_cast<uint32_t>(key.size()));
    Dbt v(value.data(), static_cast<uint32_t>(value.size()));
    // The result of put is ignored; a refused record simply never appears in the file.
    files[file]->put(nullptr, &k, &v, 0);
  }
  // Closing the handles releases the files before CRecordStore opens the same paths.
  for (auto& db : files) db->close(0);
}

// Each file is walked by listing first, then every listed key is looked up on its own, so the
// listing path and the keyed reads both see the same records.
void ReadEverything(CRecordStore& store) {
  std::vector<uint8_t> devices;
  DeviceRecord device;
  for (bool more = store.FirstDevice(device); more; more = store.NextDevice(device))
    devices.push_back(device.deviceInfo.deviceId);
  // Device 1 is always added to the list, so keyed reads also run when no device is listed or none
  // carries that id.
  devices.push_back(1);
  for (uint8_t id : devices) {
    store.GetDevice(id, &device);
    store.DeviceExists(id);
    ReadEnrolledUsers(store, id);
  }
  uint8_t found = 0;
  store.FindDeviceByName(u"Front door", found);
  store.DeviceNameExists(u"");

  std::vector<uint32_t> users;
  UserRecord user;
  for (bool more = store.FirstUser(user); more; more = store.NextUser(user)) users.push_back(user.userId);
  for (uint32_t id : users) {
    store.GetUser(id, user);
    uint8_t* photo = nullptr;
    uint32_t length = 0;
    // The photo buffer goes to the caller and is freed with delete[] only when the read reports
    // STORE_OK.
    if (store.GetUserPhoto(id, photo, length) == STORE_OK) delete[] photo;
  }

  std::vector<EnrollHeader> enrolments;
  EnrollHeader header;
  // The listing runs to its end before any keyed read by device and user begins.
  for (bool more = store.FirstEnroll(header); more; more = store.NextEnroll(header)) enrolments.push_back(header);
  for (const EnrollHeader& h : enrolments) {
    store.GetEnrollHeader(h.deviceId, h.userId, header);
    FingerTemplate fingerTemplate;
    for (uint8_t finger = 0; finger < 4; ++finger) store.GetTemplate(h.deviceId, h.userId, finger, fingerTemplate);
  }
}

// Writes that start from a stored value.
void RewriteSome(CRecordStore& store, FuzzInput& input) {
  // The device and the user each come from a single byte, so ids range over 0..255.
  const uint8_t device = input.Byte();
  const uint32_t user = input.Byte();
  store.SetEnrollCard(device, user, 77);
  store.AddTemplate(device, user, input.Byte() % 3, 1, FingerTemplate{});
  store.PutUserName(user, u"Name");
  store.PutUserPhoto(user, reinterpret_cast<const uint8_t*>("jpg"), 3);
  store.DeleteUserPhoto(user);
  // The uint8_t cast wraps device 255 to 0.
  store.ChangeEnrollDevice(device, static_cast<uint8_t>(device + 1));
  store.DeleteDeviceEnrolls(input.Byte());
  DeviceRecord record{};
  // Only a device that exists is rewritten, and it is given the id device + 2, so UpdateDevice
  // meets a key that differs from the id stored in the value.
  if (store.GetDevice(device, &record) == STORE_OK) {
    record.deviceInfo.deviceId = static_cast<uint8_t>(device + 2);
    store.UpdateDevice(device, record);
  }
  store.DeleteDevice(input.Byte());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser installs an empty debug sink once per process, which silences the
  // store's debug output.
  static bool quiet = [] {
    SetDebugSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  FuzzInput input(data, size);
  // Only the lowest bit is used: it decides whether a rewrite pass and a second read pass follow.
  const uint8_t rewrites = input.Byte();
  WriteFiles(input);
  CRecordStore store;
  if (store.Open(FromUtf8(Directory())) != 0) return 0;
  ReadEverything(store);
  if (rewrites & 1) {
    // The tail starts again at the first byte, so the rewrite arguments reuse the bytes that built
    // the files. The device is data[0], and that byte has bit 0 set, so the device id is always
    // odd here.
    FuzzInput tail(data, size);
    RewriteSome(store, tail);
    // The second pass reads back the values that the rewrites stored.
    ReadEverything(store);
  }
  store.Close();
  return 0;
}
