#include "ui/devices/device_worker.h"

#include <cstring>

namespace {

// The four reads of Get Information, each into its own bytes of the record.
int ReadDeviceState(CReaderCommands& reader, DeviceRecord& record) {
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
      int result = reader.VerifyDevicePassword(job.password);
      return result != RESULT_OK ? result : ReadDeviceState(reader, record);
    }
    case OP_INIT_DEVICE:
      return reader.InitDevice();
    case OP_ADJUST_BRIGHTNESS: {
      uint8_t verdict = 0;  // not shown: the reader's verdict values have no agreed wording
      return reader.AdjustBrightness(&verdict);
    }
    case OP_ENTER_ISP:
      return reader.EnterIspMode();
    default:
      return RESULT_LINK_FAILURE;
  }
}
