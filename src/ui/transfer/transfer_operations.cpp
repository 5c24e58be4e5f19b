/*
 * Carries out transfers between readers and the PC's record store. Uploads read templates (and,
 * for a new reader, its users) from the reader and add them to the store under the source device.
 * Downloads take cards and templates from the store and write them to the open reader, or to each
 * registered target in turn. Log lines, progress and cancel checks all go through the
 * ITransferReport, once per user. A lost link stops any transfer at once, while other refused
 * commands are logged and the run goes on.
 */
#include "ui/transfer/transfer_operations.h"

#include <cstring>

#include "link/device_connect.h"
#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"
#include "ui/transfer/log_format.h"
#include "ui/transfer/transfer_texts.h"

namespace {

std::u16string Number(long long value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// 64 bits: selections and targets multiply.
int Percent(uint64_t done, uint64_t total) { return total == 0 ? 100 : static_cast<int>(done * 100 / total); }

// These results end a download at once: a lost link, and 134 or 135, which the header gives as a
// full target.
bool EndsDownload(int result) { return result == RESULT_LINK_FAILURE || result == 134 || result == 135; }

void LogCanceled(ITransferReport& report) { report.Log(LoadResString(IDS_OPERATION_CANCELED) + u"\r\n"); }

// Reads every flagged finger of each selected user from the source reader and stores it under the
// source device. A user with no header is logged and skipped. The return is the result of the last
// template read, or RESULT_OK if none ran.
int UploadUsers(CCommunication& reader, CRecordStore& store, const TransferJob& job, ITransferReport& report) {
  const uint8_t source = job.sourceDeviceId;
  int result = RESULT_OK;
  const uint64_t count = job.selectedUserIds.size();
  for (uint64_t k = 0; k < count; ++k) {
    const uint32_t user = job.selectedUserIds[k];
    if (report.CancelRequested()) {
      LogCanceled(report);
      return RESULT_OK;
    }
    EnrollHeader header{};
    if (store.GetEnrollHeader(source, user, header) != STORE_OK) {
      report.Log(FormatText(LoadResString(IDS_USER_RECORD_GONE), {Number(user)}));
    } else {
      for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
        if (header.fingerFlags[finger] == 0) continue;
        FingerTemplate fingerTemplate;
        result = reader.ReadTemplate(header.userId, finger, &fingerTemplate);
        // Only a lost link ends the upload; any other refusal is logged and the next finger is
        // tried.
        if (result == RESULT_LINK_FAILURE) return result;
        if (result != RESULT_OK) {
          report.Log(FormatText(LoadResString(IDS_UPLOAD_FP_FAILED),
                                {Number(user), Number(finger), GetResultText(result)}));
          continue;
        }
        // Stored before it is logged: a line in the log means the template is on the PC.
        store.AddTemplate(source, header.userId, finger, header.level, fingerTemplate);
        report.Log(FormatText(LoadResString(IDS_UPLOAD_FP_DONE), {Number(user), Number(finger)}));
      }
    }
    // Progress counts users, not templates: the third of seven users gives 3 * 100 / 7 = 42.
    report.Progress(Percent(k + 1, count));
  }
  return result;
}

// Registers the reader on the link as a new device under the source id, then copies all its users.
// The record takes the job's name and password, the link settings, and the reader's counts and
// device info. A refused read or a failed store write ends the transfer before any user is copied.
int UploadNewDevice(CCommunication& reader, CRecordStore& store, TransferJob& job, ITransferReport& report) {
  const uint8_t source = job.sourceDeviceId;
  DeviceRecord record{};
  SetNameField(record.name, job.newDeviceName);
  record.linkMode = static_cast<uint8_t>(reader.LinkMode());
  // The record holds the port one above the link's index: index 0 is stored as 1.
  record.comPort = static_cast<uint8_t>(reader.PortIndex() + 1);
  std::memcpy(record.password, job.newDevicePassword, sizeof record.password);
  record.registeredBy = REGISTERED_BY_TRANSFER;

  EnrollCounts counts{};
  int result = reader.GetEnrollCounts(&counts);
  if (result == RESULT_OK) {
    record.userCount = counts.userCount;
    record.secondCount = counts.secondCount;
    record.fingerprintCount = counts.fingerprintCount;
    record.cardCount = counts.cardCount;
    result = reader.GetDeviceInfo(&record.deviceInfo);
  }
  if (result != RESULT_OK) {
    report.Log(GetResultText(result));
    return result;
  }
  // A non-zero answer from PutDevice means the register write failed.
  if (store.PutDevice(source, record)) {
    report.Log(LoadResString(IDS_REGISTERING_FAILED) + u"\r\n");
    return TRANSFER_REGISTER_FAILED;
  }

  // The counts are read again after registering, and this user total drives the copy.
  if ((result = reader.GetEnrollCounts(&counts)) != RESULT_OK) return result;
  const uint64_t total = counts.userCount;
  if (total == 0) {
    job.readerHadNoUsers = true;
    return RESULT_OK;
  }
  for (uint64_t n = 1; n <= total; ++n) {
    if (report.CancelRequested()) {
      LogCanceled(report);
      return RESULT_OK;
    }
    DeviceUserInfo info{};
    // Users are fetched by index, 1 to total. A refused index is logged and skipped, so the other
    // users still copy.
    result = reader.GetUserInfo(static_cast<uint16_t>(n), &info);
    if (result == RESULT_LINK_FAILURE) return result;
    if (result != RESULT_OK) {
      report.Log(FormatText(LoadResString(IDS_GET_USER_INFO_FAILED), {Number(n), GetResultText(result)}) +
                 u"\r\n");
      continue;
    }
    // The user's templates are read before anything of the user is stored,
    // so a link lost midway leaves no user without the templates it has.
    const uint32_t user = info.userId;
    int fingerResult[FINGER_COUNT] = {};
    FingerTemplate templates[FINGER_COUNT];
    for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
      if (info.hasTemplate[finger] == 0) continue;
      // Each finger's result is kept, because templates are stored only after all of the user's
      // reads, and each must know whether its own read succeeded.
      result = fingerResult[finger] = reader.ReadTemplate(user, finger, &templates[finger]);
      if (result == RESULT_LINK_FAILURE) return result;
    }
    // A user new to the PC gets an empty name first, so every enrolled user is in the directory.
    if (!store.UserExists(user)) store.PutUserName(user, u"");
    store.AddEnrollUser(source, user);
    if (info.cardId != 0) store.SetEnrollCard(source, user, info.cardId);
    for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
      if (info.hasTemplate[finger] == 0) continue;
      if (fingerResult[finger] != RESULT_OK) {
        report.Log(FormatText(LoadResString(IDS_UPLOAD_FP_FAILED),
                              {Number(user), Number(finger), LoadResString(IDS_ERROR_WORD)}));
        continue;
      }
      store.AddTemplate(source, user, finger, info.levelBytes[finger], templates[finger]);
      report.Log(FormatText(LoadResString(IDS_UPLOAD_FP_DONE), {Number(user), Number(finger)}));
    }
    report.Progress(Percent(n, total));
  }
  report.Progress(100);
  return result;
}

// One download's run: what it works on and the templates it has read back.
struct DownloadRun {
  CCommunication& reader;
  CRecordStore& store;
  TransferJob& job;
  ITransferReport& report;
  uint64_t verified = 0;  // templates read back and compared
};

// A template just written, read back from the reader and compared. A
// difference or a refused read is logged and counted, and `held` stays false;
// a lost link is returned for the caller to end on.
int VerifyTemplate(DownloadRun& run, uint32_t user, uint8_t finger, const FingerTemplate& written, bool& held) {
  FingerTemplate stored;
  const int result = run.reader.ReadTemplate(user, finger, &stored);
  held = false;
  // A lost link returns before counting, so the closing count holds only templates the reader
  // answered for.
  if (result == RESULT_LINK_FAILURE) return result;
  ++run.verified;
  if (result != RESULT_OK) {
    run.report.Log(
        FormatText(LoadResString(IDS_VERIFY_FP_REFUSED), {Number(user), Number(finger), GetResultText(result)}));
    ++run.job.verifyMismatches;
  } else if (std::memcmp(stored.bytes, written.bytes, sizeof stored.bytes) != 0) {
    run.report.Log(FormatText(LoadResString(IDS_VERIFY_FP_DIFFERS), {Number(user), Number(finger)}));
    ++run.job.verifyMismatches;
  } else {
    held = true;
  }
  return RESULT_OK;
}

// Writes one user of the source device to the reader on the open link and,
// for a registered target, records what it took. `ended` is set when the
// result ends the whole transfer.
int WriteUser(DownloadRun& run, uint32_t user, const uint8_t* target, int lastResult, bool& ended) {
  CCommunication& reader = run.reader;
  CRecordStore& store = run.store;
  ITransferReport& report = run.report;
  const uint8_t source = run.job.sourceDeviceId;
  EnrollHeader header{};
  if (store.GetEnrollHeader(source, user, header) != STORE_OK) {
    report.Log(FormatText(LoadResString(IDS_USER_RECORD_GONE), {Number(user)}));
    // A user missing from the store is skipped, and the previous result carries through unchanged.
    return lastResult;
  }
  int result = lastResult;
  // Tracks whether the user has been added to the target, so AddEnrollUser runs once per target
  // whether a card or a finger comes first.
  bool recorded = false;
  // Cards are not read back: the reader gives a card only by user index.
  if (header.cardId != 0) {
    result = reader.WriteCard(header.userId, header.cardId, header.level);
    // A lost link or a full target stops the whole download; other card failures are logged, and
    // the fingers are still written.
    if (EndsDownload(result)) {
      ended = true;
      return result;
    }
    if (result != RESULT_OK) {
      report.Log(FormatText(LoadResString(IDS_DOWNLOAD_CARD_FAILED), {Number(user), GetResultText(result)}));
    } else {
      report.Log(FormatText(LoadResString(IDS_DOWNLOAD_CARD_DONE), {Number(user)}));
      if (target) {
        store.AddEnrollUser(*target, user);
        store.SetEnrollCard(*target, user, header.cardId);
        recorded = true;
      }
    }
    report.Log(u"\r\n");
  }
  for (uint8_t finger = 0; finger < FINGER_COUNT; ++finger) {
    // Only fingers flagged exactly 1 are written.
    if (header.fingerFlags[finger] != 1) continue;
    FingerTemplate fingerTemplate;
    if (store.GetTemplate(source, header.userId, finger, fingerTemplate) != STORE_OK) {
      report.Log(FormatText(LoadResString(IDS_TEMPLATE_MISSING), {Number(user), Number(finger)}));
      continue;
    }
    result = reader.WriteTemplate(header.userId, finger, header.level, fingerTemplate);
    if (EndsDownload(result)) {
      ended = true;
      return result;
    }
    if (result != RESULT_OK) {
      report.Log(FormatText(LoadResString(IDS_DOWNLOAD_FP_FAILED),
                            {Number(user), Number(finger), GetResultText(result)}) +
                 u"\r\n");
      continue;
    }
    report.Log(FormatText(LoadResString(IDS_DOWNLOAD_FP_DONE), {Number(user), Number(finger)}) + u"\r\n");
    if (run.job.verifyAfterWrite) {
      // The write's result stays the last command's result; only a lost link counts.
      bool held = false;
      if (VerifyTemplate(run, header.userId, finger, fingerTemplate, held) == RESULT_LINK_FAILURE) {
        ended = true;
        return RESULT_LINK_FAILURE;
      }
      // A template that did not read back the same stays on the reader but is not recorded for the
      // target.
      if (!held) continue;
    }
    if (target) {
      if (!recorded) store.AddEnrollUser(*target, user);
      recorded = true;
      // Level byte 0: what the target was given is not recorded.
      store.AddTemplate(*target, user, finger, 0, fingerTemplate);
    }
  }
  return result;
}

// Writes every selected user to each target in turn. The new-device download makes one pass over
// the open link with no target, so nothing is recorded in the store.
int Download(DownloadRun& run) {
  const TransferJob& job = run.job;
  ITransferReport& report = run.report;
  const bool registered = job.operation == OP_DOWNLOAD_REGISTERED;
  const uint64_t users = job.selectedUserIds.size();
  const uint64_t targets = registered ? job.targetDeviceIds.size() : 1;
  int result = RESULT_OK;
  for (uint64_t i = 0; i < targets; ++i) {
    const uint8_t* target = nullptr;
    if (registered) {
      target = &job.targetDeviceIds[i];
      report.Log(FormatText(LoadResString(IDS_CONNECTING_DEVICE), {Number(*target)}));
      // A target that cannot be connected is logged and skipped, and the run goes on with the next
      // one.
      if (ConnectDevice(run.reader, run.store, *target, true, false, true) != LINK_OPEN) {
        report.Log(u" : " + LoadResString(IDS_FAIL_WORD) + u"\r\n");
        continue;
      }
      report.Log(u" : " + LoadResString(IDS_SUCCESS_WORD) + u"\r\n");
    }
    for (uint64_t j = 0; j < users; ++j) {
      if (report.CancelRequested()) {
        LogCanceled(report);
        return RESULT_OK;
      }
      bool ended = false;
      // The previous result is passed in, so a user with nothing written leaves it as the run's
      // result.
      result = WriteUser(run, job.selectedUserIds[j], target, result, ended);
      if (ended) return result;
      // Progress spans all targets: with 3 users and 2 targets, the first user on the second
      // target gives 3 * 1 + 0 + 1 = 4 of 6, which is 66 percent.
      report.Progress(Percent(users * i + j + 1, users * targets));
    }
  }
  return result;
}

}  // namespace

int RunTransfer(CCommunication& connection, CRecordStore& store, TransferJob& job, ITransferReport& report) {
  switch (job.operation) {
    case OP_UPLOAD_USERS:
      // Connected here rather than on the window's thread; the connect shows its own messages.
      if (ConnectDevice(connection, store, job.sourceDeviceId, true, true, true) != LINK_OPEN)
        return TRANSFER_NOT_CONNECTED;
      return UploadUsers(connection, store, job, report);
    case OP_UPLOAD_NEW_DEVICE:
      return UploadNewDevice(connection, store, job, report);
    case OP_DOWNLOAD_REGISTERED:
    case OP_DOWNLOAD_NEW_DEVICE: {
      job.verifyMismatches = 0;
      DownloadRun run{connection, store, job, report};
      const int result = Download(run);
      // However the run ended, the log closes with what was checked.
      if (job.verifyAfterWrite)
        report.Log(FormatText(LoadResString(IDS_VERIFY_COUNT),
                              {Number(static_cast<long long>(run.verified)), Number(job.verifyMismatches)}));
      return result;
    }
    default:
      return RESULT_LINK_FAILURE;
  }
}
