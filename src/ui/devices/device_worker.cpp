/*
 * Runs on the worker thread and never on the window's. ConnectForJob opens the link that a job's
 * plan describes, showing its own failure messages. The plan takes one of four paths: nothing to
 * open, the form's link fields tested with TestConnection, the form's link fields checked against
 * a registered id and password, or the stored record's link. RunDeviceOperation then sends that
 * operation's reader commands in order and returns at the first result other than RESULT_OK. Get
 * Information and the unregistered read both fill the job's record through ReadDeviceState.
 */
#include "ui/devices/device_worker.h"

#include <cstring>

#include "link/device_connect.h"
#include "platform/message_box.h"
#include "platform/resource_strings.h"
#include "protocol/result_text.h"
#include "ui/devices/device_texts.h"

namespace {

void Show(const std::u16string& text) { ShowMessageBox(text, {}); }

// The link the form's fields describe, addressed to `plan.deviceId`.
int OpenFormLink(CCommunication& connection, const DeviceLinkPlan& plan) {
  const bool serial = plan.mode == LINK_SERIAL;
  // Only a serial link uses the port and baud index; every other mode passes 0 for both.
  int result =
      connection.OpenLink(plan.mode, serial ? plan.port : 0, serial ? plan.baudIndex : 0, plan.deviceId, false);
  // Every open result other than LINK_OPEN is shown here, so callers just return it.
  if (result != LINK_OPEN) Show(GetConnectText(result));
  return result;
}

// Any reader on the form's link, answering a connection test.
bool ConnectByForm(CCommunication& connection, const DeviceLinkPlan& plan) {
  if (OpenFormLink(connection, plan) != LINK_OPEN) return false;
  // An opened link does not yet mean a reader answers; TestConnection must also return RESULT_OK.
  if (connection.TestConnection() != RESULT_OK) {
    Show(LoadResString(IDS_CHECK_CONNECTION));
    return false;
  }
  return true;
}

// A registered reader on the form's link fields (the operator may be trying
// another port or rate), checked with the record's id and password.
int ConnectRegistered(CCommunication& connection, const DeviceLinkPlan& plan) {
  int result = OpenFormLink(connection, plan);
  if (result != LINK_OPEN) return result;
  uint8_t devicePassword[DEVICE_PASSWORD_SIZE];
  std::memcpy(devicePassword, plan.password, sizeof devicePassword);
  // A CheckDevice failure folds to LINK_UNUSABLE, while open failures keep their own code from
  // OpenFormLink.
  return connection.CheckDevice(plan.deviceId, devicePassword, true, false) ? LINK_OPEN : LINK_UNUSABLE;
}

// The four reads of Get Information, each into its own bytes of the record.
int ReadDeviceState(CReaderCommands& reader, DeviceRecord& record) {
  // Each read returns at its first failure and leaves earlier reads in the record. For example, if
  // GetFirmwareVersion fails, deviceInfo and the counts are already updated but firmwareVersion
  // and detectThreshold keep their previous values.
  int result = reader.GetDeviceInfo(&record.deviceInfo);
  if (result != RESULT_OK) return result;

  EnrollCounts counts;
  if ((result = reader.GetEnrollCounts(&counts)) != RESULT_OK) return result;
  record.userCount = counts.userCount;
  record.secondCount = counts.secondCount;
  record.fingerprintCount = counts.fingerprintCount;
  record.cardCount = counts.cardCount;

  uint32_t version = 0;
  if ((result = reader.GetFirmwareVersion(&version)) != RESULT_OK) return result;
  record.firmwareVersion = version;

  uint8_t threshold = 0;
  if ((result = reader.GetDetectThreshold(&threshold)) != RESULT_OK) return result;
  record.detectThreshold = threshold;
  return RESULT_OK;
}

}  // namespace

int RunDeviceOperation(CReaderCommands& reader, DeviceJob& job) {
  DeviceRecord& record = job.record;
  switch (job.operation) {
    case OP_SET_INFO: {
      // A failure at any step leaves the earlier steps applied on the reader. For example, a
      // refused password leaves the new threshold set and the device info unsent.
      int result = reader.SetDetectThreshold(record.detectThreshold);
      if (result != RESULT_OK) return result;
      uint8_t password[DEVICE_PASSWORD_SIZE];
      std::memcpy(password, record.password, sizeof password);
      if ((result = reader.SetDevicePassword(password)) != RESULT_OK) return result;
      return reader.SetDeviceInfo(record.deviceInfo);
    }
    case OP_GET_INFO:
      return ReadDeviceState(reader, record);
    case OP_READ_UNREGISTERED: {
      // The form's password must be accepted before any read; a refusal returns its result with
      // the record untouched.
      int result = reader.VerifyDevicePassword(job.password);
      return result != RESULT_OK ? result : ReadDeviceState(reader, record);
    }
    case OP_INIT_DEVICE:
      return reader.InitDevice();
    case OP_ADJUST_BRIGHTNESS: {
      uint8_t verdict = 0;  // not shown: the reader's verdict values have no agreed wording
      // The verdict is discarded; only the command's result reaches the dialog.
      return reader.AdjustBrightness(&verdict);
    }
    case OP_ENTER_ISP:
      return reader.EnterIspMode();
    default:
      // An unknown operation reports a reader result rather than DEVICE_NOT_CONNECTED, so the
      // dialog shows its result text.
      return RESULT_LINK_FAILURE;
  }
}

bool ConnectForJob(CCommunication& connection, CRecordStore& store, const DeviceJob& job) {
  const DeviceLinkPlan& plan = job.link;
  int result = LINK_OPEN;
  switch (plan.kind) {
    case DeviceLinkKind::None:
      // None opens nothing and lets the commands run on whatever link is already open.
      return true;
    case DeviceLinkKind::ByForm:
      return ConnectByForm(connection, plan);
    case DeviceLinkKind::Registered:
      result = ConnectRegistered(connection, plan);
      // OpenFormLink has already shown an open failure. The extra GetConnectText sentence appears
      // only when explainFailure is set.
      if (result != LINK_OPEN && plan.explainFailure) Show(GetConnectText(result));
      return result == LINK_OPEN;
    case DeviceLinkKind::Stored:
      result = ConnectDevice(connection, store, plan.deviceId, true, false, true);
      if (result != LINK_OPEN) Show(GetConnectText(result));
      return result == LINK_OPEN;
  }
  // Reached only for a kind value outside the four enumerators.
  return false;
}
