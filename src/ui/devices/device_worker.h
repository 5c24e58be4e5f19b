#pragma once
// The reader half of the Device Manage operations. The worker owns its job
// (the link to open, the record it reads into or sends) and reports through
// a mailbox, so a dialog that closes mid-operation leaves it nothing of the
// dialog to touch. Every exchange with the reader, the connect included,
// happens here and never on the window's thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "link/communication.h"
#include "protocol/reader_commands.h"
#include "store/record_layouts.h"
#include "store/record_store.h"

constexpr int OP_SET_INFO = 0;
constexpr int OP_GET_INFO = 1;
constexpr int OP_READ_UNREGISTERED = 2;
constexpr int OP_INIT_DEVICE = 3;
constexpr int OP_ADJUST_BRIGHTNESS = 4;
constexpr int OP_ENTER_ISP = 5;

// How the worker reaches the reader before the job's commands.
enum class DeviceLinkKind {
  None,        // the link is open already (or the caller opens it itself)
  ByForm,      // the form's link fields, tested with TestConnection
  Registered,  // the form's link fields, checked with the record's id and password
  Stored,      // the record's own link fields, id checked (ConnectDevice)
};

struct DeviceLinkPlan {
  DeviceLinkKind kind = DeviceLinkKind::None;
  int mode = -1, port = 0, baudIndex = 0;
  uint8_t deviceId = 0;
  uint8_t password[DEVICE_PASSWORD_SIZE]{};  // Registered: the record's bytes
  // A failed Registered connect also shows its GetConnectText sentence
  // (after CheckDevice's own message).
  bool explainFailure = false;
};

// The worker's result when the link could not be opened; its message has
// been shown already.
constexpr int DEVICE_NOT_CONNECTED = -1;

struct DeviceJob {
  int operation = OP_GET_INFO;
  DeviceLinkPlan link;
  DeviceRecord record{};
  uint8_t password[DEVICE_PASSWORD_SIZE]{};  // OP_READ_UNREGISTERED: the form's password, ANSI
};

// Runs the job's reader commands in order and returns the first nonzero
// result, or 0. Reads land in job.record only when they succeed.
int RunDeviceOperation(CReaderCommands& reader, DeviceJob& job);

// Opens the job's link, showing the same messages in the same order as the
// dialog's thread once did; false (after its message) when not ready.
bool ConnectForJob(CCommunication& connection, CRecordStore& store, const DeviceJob& job);

// Where a worker posts its result. Disconnect waits for a post in progress,
// so once it returns nothing reaches the dialog any more, and the worker's
// later message boxes are dropped (Abandoned).
class DeviceWorkerMailbox {
 public:
  using Poster = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;

  void Connect(Poster poster) {
    std::lock_guard<std::mutex> guard(lock);
    abandoned = poster == nullptr;
    post = std::move(poster);
  }
  bool Abandoned() const { return abandoned.load(); }
  void Disconnect() { Connect(nullptr); }
  void Post(uint32_t message, intptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> guard(lock);
    if (post) post(message, wParam, lParam);
  }

 private:
  std::mutex lock;
  Poster post;
  std::atomic<bool> abandoned{false};
};
