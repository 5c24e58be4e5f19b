#pragma once
// The reader half of the Device Manage operations. The worker owns its job
// (the record it reads into or sends) and reports through a mailbox, so a
// dialog that closes mid-operation leaves it nothing of the dialog to touch.
#include <cstdint>
#include <functional>
#include <mutex>

#include "protocol/reader_commands.h"
#include "store/record_layouts.h"

constexpr int OP_SET_INFO = 0;
constexpr int OP_GET_INFO = 1;
constexpr int OP_READ_UNREGISTERED = 2;
constexpr int OP_INIT_DEVICE = 3;
constexpr int OP_ADJUST_BRIGHTNESS = 4;
constexpr int OP_ENTER_ISP = 5;

struct DeviceJob {
  int operation = OP_GET_INFO;
  DeviceRecord record{};
  uint8_t password[DEVICE_PASSWORD_SIZE]{};  // OP_READ_UNREGISTERED: the form's password, ANSI
};

// Runs the job's reader commands in order and returns the first nonzero
// result, or 0. Reads land in job.record only when they succeed.
int RunDeviceOperation(CReaderCommands& reader, DeviceJob& job);

// Where a worker posts its result. Disconnect waits for a post in progress,
// so once it returns nothing reaches the dialog any more.
class DeviceWorkerMailbox {
 public:
  using Poster = std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)>;

  void Connect(Poster poster) {
    std::lock_guard<std::mutex> guard(lock);
    post = std::move(poster);
  }
  void Disconnect() { Connect(nullptr); }
  void Post(uint32_t message, intptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> guard(lock);
    if (post) post(message, wParam, lParam);
  }

 private:
  std::mutex lock;
  Poster post;
};
