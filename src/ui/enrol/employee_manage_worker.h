#pragma once
// The reader half of Employee Manage. The worker connects first (so no reader
// I/O happens on the UI thread), then deletes; it owns its job and reports
// through a mailbox, so a dialog that closes mid-operation leaves it nothing
// of the dialog to touch.
#include <atomic>
#include <cstdint>
#include <vector>

#include "link/communication.h"
#include "store/record_store.h"

constexpr int OP_DELETE_USERS = 8;
constexpr int OP_DELETE_ALL_USERS = 9;
// The connect before the Enroll dialog opens.
constexpr int OP_CONNECT_FOR_ENROLL = 10;

struct EmployeeJob {
  int operation = OP_DELETE_USERS;
  uint8_t deviceId = 0;
  std::vector<uint32_t> deleteUserIds;  // OP_DELETE_USERS, in row order
  uint32_t enrollUserId = 0;            // OP_CONNECT_FOR_ENROLL
  uint8_t updateFlag = 0;               // OP_CONNECT_FOR_ENROLL
  std::atomic<bool> cancelRequested{false};
  int connectResult = LINK_UNUSABLE;  // set by the worker before anything else
};

// Deletes the ids on the reader, in order, until one fails with anything but
// 137 (unknown to the reader) or a cancel arrives between users. Each id the
// reader no longer has leaves the PC's records too. 0 or the failing result.
int DeleteSelectedUsers(CReaderCommands& reader, CRecordStore& store, uint8_t deviceId,
                        const std::vector<uint32_t>& ids, const std::atomic<bool>& cancelRequested);

// Every user on the reader, then the PC's records of that reader.
int DeleteAllDeviceUsers(CReaderCommands& reader, CRecordStore& store, uint8_t deviceId);

// Connects to job.deviceId (Delete and Delete All with the link's own
// messages, Enroll silently), then runs the job. Returns the reader result,
// or the connect result when the connect failed (see job.connectResult).
int RunEmployeeJob(CCommunication& connection, CRecordStore& store, EmployeeJob& job);
