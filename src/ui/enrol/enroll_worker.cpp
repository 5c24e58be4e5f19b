/*
 * Runs one enrolment on the worker thread. EnrollWorker reads the reader's device info block, sets
 * the enrolling operation mode, runs the card or finger steps and then writes the normal mode
 * back. Each prompt, result line and image goes through EnrollOutbox, which queues texts and keeps
 * only the newest image under a mutex, posting one window message per item for the dialog thread
 * to take. WorkDone marks the job as run to its end before it posts, and every wait loop polls the
 * job's cancel flag.
 */
#include "ui/enrol/enroll_worker.h"

#include <vector>

#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/form_numbers.h"
#include "ui/enrol/enroll_texts.h"
#include "ui/window_messages.h"

namespace {

constexpr uint8_t OPERATION_MODE_ENROLLING = 2;
constexpr uint8_t OPERATION_MODE_NORMAL = 1;
// Finger enrolment needs three accepted captures, sent to EnrollFinger as steps 1 to 3 after step
// 0 starts it.
constexpr uint8_t LAST_CAPTURE = 3;

// The limit of one wait for a finger or card: the device record's finger
// time-out in seconds, 0 = none.
class CaptureTimer {
 public:
  // With limitSeconds 30, limitMs is 30000; the value is widened to 64 bits before the multiply,
  // so the product cannot overflow 32 bits.
  CaptureTimer(const std::function<uint64_t()>& clockRef, uint32_t limitSeconds)
      : clock(clockRef), limitMs(uint64_t{limitSeconds} * 1000) {}
  void Restart() { start = clock(); }
  // A limit of 0 never passes. With start 1000 and limitMs 5000, Passed turns true once the clock
  // reads 6001.
  bool Passed() const { return limitMs != 0 && clock() - start > limitMs; }

 private:
  // A reference to the job's clock, so the job must outlive the timer; each timer is local to one
  // Run call.
  const std::function<uint64_t()>& clock;
  uint64_t limitMs;
  uint64_t start = 0;
};

// Without a record (the link was opened from it a moment ago, so it was
// removed since) nothing limits the wait; the operator can still cancel.
uint32_t FingerTimeoutSeconds(CRecordStore& store, uint8_t deviceId) {
  DeviceRecord record{};
  if (store.GetDevice(deviceId, &record) != STORE_OK) return 0;
  return record.deviceInfo.fingerTimeout;
}

// Ends an operation that did not enrol, with `text` as its result line.
int EndWith(EnrollOutbox& outbox, std::u16string text) {
  outbox.ShowText(std::move(text));
  return ENROLL_NOT_DONE;
}

int GiveUpOnCancel(EnrollOutbox& outbox) { return EndWith(outbox, LoadResString(IDS_OPERATION_CANCELED)); }
int TimeOut(EnrollOutbox& outbox) { return EndWith(outbox, LoadResString(IDS_TIME_OUT)); }
int Fail(EnrollOutbox& outbox, int result) { return EndWith(outbox, GetResultText(result)); }

std::u16string Unsigned(uint32_t value) { return DecimalText(value); }
// The value is shown as int32_t, so 4294967295 reads as -1.
std::u16string Signed(uint32_t value) { return DecimalText(static_cast<int32_t>(value)); }

// A failed read leaves the last image on screen: its buffer would be stale.
void UploadImage(CReaderCommands& reader, EnrollOutbox& outbox) {
  outbox.ShowText(LoadResString(IDS_UPLOADING_IMAGE));
  // IMAGE_SIZE bytes, the amount PadImage reads from raw.
  std::vector<uint8_t> raw(IMAGE_SIZE);
  if (reader.ReadImage(raw.data()) != RESULT_OK) return;
  // The padded image lives on the heap and is dropped here; only the shared bitmap travels on to
  // the dialog.
  auto padded = std::make_unique<PaddedImage>();
  PadImage(raw.data(), *padded);
  auto bitmap = std::make_shared<DisplayBitmap>();
  BuildDisplayBitmap(*padded, *bitmap);
  outbox.ShowImage(std::move(bitmap));
}

}  // namespace

void EnrollOutbox::ShowText(std::u16string text) {
  {
    // Each text is posted only after the lock is released, one message per queued text, and
    // TakeText takes one text per message.
    std::lock_guard<std::mutex> guard(lock);
    texts.push_back(std::move(text));
  }
  mailbox.Post(WM_USER_DATA_TO_CONTROLS, 0, 0);
}

void EnrollOutbox::ShowImage(std::shared_ptr<const DisplayBitmap> newImage) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Replaces any image the dialog has not yet taken, yet a message is still posted for each
    // image.
    image = std::move(newImage);
  }
  mailbox.Post(WM_USER_IMAGE_READY, 0, 0);
}

void EnrollOutbox::WorkDone(EnrollJob& job, int status) {
  // Set before the post, so ranToEnd is already true when WM_USER_WORK_DONE arrives or when the
  // dialog joins the thread.
  job.ranToEnd = true;
  mailbox.Post(WM_USER_WORK_DONE, job.operation, status);
}

void EnrollOutbox::WorkerEnded(const EnrollJob& job) { mailbox.Post(WM_USER_WORKER_ENDED, job.operation, 0); }

bool EnrollOutbox::TakeText(std::u16string& text) {
  std::lock_guard<std::mutex> guard(lock);
  // On an empty queue the call returns false and leaves text as it was.
  if (texts.empty()) return false;
  text = std::move(texts.front());
  texts.pop_front();
  return true;
}

std::shared_ptr<const DisplayBitmap> EnrollOutbox::TakeImage() {
  std::lock_guard<std::mutex> guard(lock);
  // Moving out leaves image empty, so a second WM_USER_IMAGE_READY for the same picture yields
  // null.
  return std::move(image);
}

void EnrollWorker(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox) {
  DeviceInfoBlock block{};
  // The whole block is read, so the mode change writes every other field back unchanged.
  int result = reader.GetDeviceInfo(&block);
  // A failure here or at the first SetDeviceInfo returns without WorkDone: ranToEnd stays false
  // and the mode is not written again.
  if (result != RESULT_OK) {
    outbox.ShowText(GetResultText(result));
    return;
  }
  block.operationMode = OPERATION_MODE_ENROLLING;
  if ((result = reader.SetDeviceInfo(block)) != RESULT_OK) {
    outbox.ShowText(GetResultText(result));
    return;
  }
  int status = job.operation == OP_ENROLL_CARD ? RunCardEnrolment(reader, store, job, outbox)
                                               : RunFingerEnrolment(reader, store, job, outbox);
  // Reported before the mode is restored, so the dialog gets the result even if the restore fails;
  // that failure only adds a text.
  outbox.WorkDone(job, status);
  block.operationMode = OPERATION_MODE_NORMAL;
  if ((result = reader.SetDeviceInfo(block)) != RESULT_OK) outbox.ShowText(GetResultText(result));
}

int RunCardEnrolment(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox) {
  // The timer is created here but restarted when the wait for the card begins, so the time-out
  // counts from the prompt.
  CaptureTimer timer(job.clock, FingerTimeoutSeconds(store, job.deviceId));
  // EnrollCard is called twice: step 0 before the wait for a card, step 1 once DetectCard stops
  // returning 1.
  int result = reader.EnrollCard(job.userId, job.updateFlag, 0);
  if (result != RESULT_OK) return Fail(outbox, result);
  outbox.ShowText(LoadResString(IDS_INPUT_CARD));
  timer.Restart();
  // Polls without pause and leaves the loop on any value but 1, a failure included.
  while (reader.DetectCard() == 1) {
    if (job.cancelRequested) return GiveUpOnCancel(outbox);
    if (timer.Passed()) return TimeOut(outbox);
  }
  outbox.ShowText(LoadResString(IDS_RELEASE_CARD));

  result = reader.EnrollCard(job.userId, job.updateFlag, 1);
  if (result == RESULT_DUPLICATE)  // the card is another user's
    return EndWith(outbox, GetResultText(result) + u" = " + Unsigned(reader.DuplicateUserId()));
  if (result != RESULT_OK) return Fail(outbox, result);
  const uint32_t cardId = reader.EnrolledCardId();
  // The card id is unsigned: a number above 2^31 must not read as negative.
  outbox.ShowText(LoadResString(IDS_RESULT) + u" : " + LoadResString(IDS_SUCCESS) + u" \r\n " +
                  LoadResString(IDS_ENROLL_USER_ID) + u" = " + Unsigned(job.userId) + u", " +
                  LoadResString(IDS_ENROLL_CARD_ID) + u" = " + Unsigned(cardId));
  // The results of these store calls are not checked; ENROLL_DONE is returned either way.
  store.AddEnrollUser(job.deviceId, job.userId);
  store.SetEnrollCard(job.deviceId, job.userId, cardId);
  return ENROLL_DONE;
}

int RunFingerEnrolment(CReaderCommands& reader, CRecordStore& store, EnrollJob& job, EnrollOutbox& outbox) {
  CaptureTimer timer(job.clock, FingerTimeoutSeconds(store, job.deviceId));
  int result = reader.EnrollFinger(job.userId, job.fingerNumber, job.updateFlag, 0);
  if (result != RESULT_OK) return Fail(outbox, result);
  outbox.ShowText(LoadResString(IDS_INPUT_FINGER));

  // capture advances only at the end of an accepted capture; a bad-quality result repeats the same
  // number, so the loop can run more than three times.
  for (uint8_t capture = 1; capture <= LAST_CAPTURE;) {
    if (job.cancelRequested) return GiveUpOnCancel(outbox);
    timer.Restart();  // each capture has its own time
    // Cancel is checked before the time-out on every poll, so a cancel that arrives as the time
    // runs out still reads as canceled.
    while (reader.DetectFinger() != RESULT_OK) {
      if (job.cancelRequested) return GiveUpOnCancel(outbox);
      if (timer.Passed()) return TimeOut(outbox);
    }
    // The image is read after the finger is detected and before the capture step is sent; a failed
    // upload does not stop the enrolment.
    if (job.imageOption) UploadImage(reader, outbox);

    result = reader.EnrollFinger(job.userId, job.fingerNumber, job.updateFlag, capture);
    if (result == RESULT_BAD_QUALITY) {  // the same capture again, as often as it takes
      outbox.ShowText(GetResultText(result) + u"\r\n" + LoadResString(IDS_INPUT_FINGER));
      // continue goes back to the loop head, which checks cancel and restarts the timer for the
      // repeated capture.
      continue;
    }
    if (result == RESULT_DUPLICATE)  // the finger is another user's, or another finger of this one
      return EndWith(outbox, GetResultText(result) + u" = " + Unsigned(reader.DuplicateUserId()) + u"  " +
                                 LoadResString(IDS_FINGER_NUMBER) + u" = " +
                                 Signed(reader.DuplicateFinger()));
    if (result != RESULT_OK) return Fail(outbox, result);

    outbox.ShowText(LoadResString(IDS_RELEASE_FINGER));
    // Lifting the finger has no time limit.
    while (reader.DetectFingerRelease() == 0)
      if (job.cancelRequested) return GiveUpOnCancel(outbox);
    // After capture 1 the prompt asks for two more, after capture 2 for one more, and after
    // capture 3 the success line is shown before the template is read.
    if (capture == 1)
      outbox.ShowText(LoadResString(IDS_TWO_MORE));
    else if (capture == 2)
      outbox.ShowText(LoadResString(IDS_ONE_MORE));
    else
      outbox.ShowText(LoadResString(IDS_RESULT) + u" : " + LoadResString(IDS_SUCCESS) + u"\r\n" +
                      LoadResString(IDS_ENROLL_USER_ID) + u" = " + Unsigned(job.userId) + u"  " +
                      LoadResString(IDS_FINGER_NUMBER) + u" = " + Signed(job.fingerNumber));
    ++capture;
  }

  FingerTemplate fingerTemplate;
  // The template is read back only after all three captures; if that read fails, nothing is
  // written to the store.
  result = reader.ReadTemplate(job.userId, job.fingerNumber, &fingerTemplate);
  if (result != RESULT_OK) return Fail(outbox, result);
  // Store errors after the reader has enrolled are not the operator's to act on.
  store.AddEnrollUser(job.deviceId, job.userId);
  // levelByte is the job's copy of the dialog's field, taken when the worker started.
  store.AddTemplate(job.deviceId, job.userId, job.fingerNumber, job.levelByte, fingerTemplate);
  return ENROLL_DONE;
}
