#pragma once
// The four transfers of the Upload/Download dialog as plain functions over
// the connection and the record store, so the dialog's worker and veyractl
// run the same steps. A transfer reports through ITransferReport and never
// touches a window.
#include <cstdint>
#include <string>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"

constexpr int OP_UPLOAD_USERS = 10;
constexpr int OP_DOWNLOAD_REGISTERED = 11;
constexpr int OP_UPLOAD_NEW_DEVICE = 12;
constexpr int OP_DOWNLOAD_NEW_DEVICE = 13;

// Results beside the reader results: nothing ran because the source reader
// could not be connected (the connect has shown its messages), and a new
// reader that could not be written to the register.
constexpr int TRANSFER_NOT_CONNECTED = -1;
constexpr int TRANSFER_REGISTER_FAILED = -2;

// What a new reader is registered with (OP_UPLOAD_NEW_DEVICE).
constexpr uint8_t REGISTERED_BY_TRANSFER = 4;

struct TransferJob {
  int operation = OP_UPLOAD_USERS;
  uint8_t sourceDeviceId = 0;
  std::vector<uint32_t> selectedUserIds;  // OP_UPLOAD_USERS and both downloads, in list order
  std::vector<uint8_t> targetDeviceIds;   // OP_DOWNLOAD_REGISTERED
  std::u16string newDeviceName;           // OP_UPLOAD_NEW_DEVICE
  uint8_t newDevicePassword[DEVICE_PASSWORD_SIZE]{};
  // Downloads: read each written template back and compare it.
  bool verifyAfterWrite = false;
  // Out: the new reader had no users ("User is empty" is the caller's to show).
  bool readerHadNoUsers = false;
  // Out: templates that read back different from what was written (logged
  // per user and finger); a run with any ends as a failure.
  int verifyMismatches = 0;
};

// Where a running transfer reports. Called on the transfer's own thread.
class ITransferReport {
 public:
  virtual ~ITransferReport() = default;
  virtual void Log(const std::u16string& text) = 0;  // appended as it stands
  virtual void Progress(int percent) = 0;
  virtual bool CancelRequested() = 0;
};

// Runs the job on the open link (the new-device transfers) or on the links
// it opens itself (OP_UPLOAD_USERS the source, OP_DOWNLOAD_REGISTERED each
// target in turn). Returns 0, a reader result (3, or 134/135 for a full
// target end everything), or one of the TRANSFER_ results.
int RunTransfer(CCommunication& connection, CRecordStore& store, TransferJob& job, ITransferReport& report);
