/*
 * Runs an Employee Manage job on the worker thread. It connects to the job's reader, quietly for
 * Enroll because the dialog words that outcome itself. It then deletes the chosen users or all
 * users and drops their stored enrolments, keeping the connect outcome in the job.
 */
#include "ui/enrol/employee_manage_worker.h"

#include "link/device_connect.h"
#include "protocol/reader_types.h"

namespace {
constexpr int RESULT_UNKNOWN_USER = 137;
}  // namespace

int DeleteSelectedUsers(CReaderCommands& reader, CRecordStore& store, uint8_t deviceId,
                        const std::vector<uint32_t>& ids, const std::atomic<bool>& cancelRequested) {
  for (uint32_t id : ids) {
    // Cancel is checked between users, and a cancelled loop still returns RESULT_OK.
    if (cancelRequested.load()) break;
    const int result = reader.DeleteUser(id);
    // A user the reader does not know still loses its stored enrolment. Any other error stops the
    // loop and keeps the earlier deletions.
    if (result != RESULT_OK && result != RESULT_UNKNOWN_USER) return result;
    store.DeleteEnroll(deviceId, id);
  }
  return RESULT_OK;
}

int DeleteAllDeviceUsers(CReaderCommands& reader, CRecordStore& store, uint8_t deviceId) {
  const int result = reader.DeleteAllUsers();
  if (result != RESULT_OK) return result;
  store.DeleteDeviceEnrolls(deviceId);
  return RESULT_OK;
}

int RunEmployeeJob(CCommunication& connection, CRecordStore& store, EmployeeJob& job) {
  const bool showMessages = job.operation != OP_CONNECT_FOR_ENROLL;
  job.connectResult = ConnectDevice(connection, store, job.deviceId, true, showMessages, true);
  if (job.connectResult != LINK_OPEN) return job.connectResult;
  switch (job.operation) {
    case OP_DELETE_USERS:
      return DeleteSelectedUsers(connection, store, job.deviceId, job.deleteUserIds, job.cancelRequested);
    case OP_DELETE_ALL_USERS:
      return DeleteAllDeviceUsers(connection, store, job.deviceId);
    default:
      return RESULT_OK;
  }
}
