#pragma once
// The reader half of an enrolment: the steps of a card or fingerprint
// enrolment with the operator's prompts, run on the Enroll dialog's worker.
// The worker owns its job and reports only through the outbox, so it never
// touches the dialog or its window.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "protocol/reader_commands.h"
#include "store/record_store.h"
#include "ui/devices/device_worker.h"
#include "ui/enrol/enroll_image.h"

constexpr int OP_ENROLL_FINGER = 6;
constexpr int OP_ENROLL_CARD = 7;

// Results of one enrolment operation.
constexpr int ENROLL_DONE = 0;  // enrolled on the reader and recorded on the PC
constexpr int ENROLL_NOT_DONE = 1;

struct EnrollJob {
  int operation = OP_ENROLL_FINGER;
  uint8_t deviceId = 0;
  uint32_t userId = 0;
  uint8_t updateFlag = 0;
  uint8_t fingerNumber = 0;
  bool imageOption = false;
  uint8_t levelByte = 0;
  // Milliseconds of a monotonic clock; the time-outs are measured with it.
  std::function<uint64_t()> clock;
  std::atomic<bool> cancelRequested{false};
  // Set just before WM_USER_WORK_DONE is posted: the operation ran to its
  // end, even if the window drops that message because it is closing.
  std::atomic<bool> ranToEnd{false};
};

// What the worker hands to the dialog's thread. Every text is queued, so the
// operator's prompts arrive in order and none is read while being written;
// of the images only the newest matters.
class EnrollOutbox {
 public:
  void Connect(DeviceWorkerMailbox::Poster poster) { mailbox.Connect(std::move(poster)); }
  // Once it returns, nothing more is posted to the dialog.
  void Disconnect() { mailbox.Disconnect(); }

  // Worker side.
  void ShowText(std::u16string text);                          // then WM_USER_DATA_TO_CONTROLS
  void ShowImage(std::shared_ptr<const DisplayBitmap> image);  // then WM_USER_IMAGE_READY
  void WorkDone(EnrollJob& job, int status);                   // marks the job, then WM_USER_WORK_DONE
  void WorkerEnded(const EnrollJob& job);                       // WM_USER_WORKER_ENDED, the last post

  // Dialog side, one call per message.
  bool TakeText(std::u16string& text);
  std::shared_ptr<const DisplayBitmap> TakeImage();

 private:
  std::mutex lock;
  std::deque<std::u16string> texts;
  std::shared_ptr<const DisplayBitmap> image;
  DeviceWorkerMailbox mailbox;
};

// The whole operation: operation mode 2, the enrolment, operation mode 1.
void EnrollWorker(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox);

// ENROLL_DONE or ENROLL_NOT_DONE; every outcome ends in a text on the outbox.
int RunCardEnrolment(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox);
int RunFingerEnrolment(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox);
