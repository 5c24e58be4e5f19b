/*
 * Takes a reader through link open, a test command and an empty-password check, stopping at the
 * first step that fails, so the probe's later fields stay false.
 */
#include "ui/transfer/new_reader_link.h"

NewReaderProbe ProbeNewReader(CCommunication& connection, int linkMode, int port, int baudIndex, uint8_t id) {
  NewReaderProbe probe;
  const bool serial = linkMode == LINK_SERIAL;
  probe.linkResult = connection.OpenLink(linkMode, serial ? port : 0, serial ? baudIndex : 0, id, false);
  if (probe.linkResult != LINK_OPEN) return probe;
  probe.answers = connection.TestConnection() == RESULT_OK;
  if (!probe.answers) return probe;
  const uint8_t empty[DEVICE_PASSWORD_SIZE] = {};
  const int result = connection.VerifyDevicePassword(empty);
  // Either success or the no-password answer means no password is needed.
  probe.needsPassword = result != RESULT_OK && result != RESULT_NO_PASSWORD_SET;
  return probe;
}

bool NewReaderHasId(CCommunication& connection, uint8_t id) {
  DeviceInfoBlock block{};
  return connection.GetDeviceInfo(&block) == RESULT_OK && block.deviceId == id;
}
