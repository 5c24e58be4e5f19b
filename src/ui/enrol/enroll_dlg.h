#pragma once
// "Enroll": enrols one user's card or finger 0/1 on a connected reader, with
// the operator's prompts and, over USB, the live fingerprint image.
#include <cstdint>

#include "link/communication.h"
#include "store/record_store.h"
#include "ui/dialog.h"

class CEnrollDlg : public CDialog {
 public:
  // The link to `deviceId` is already open and checked. `ownerListChanged`
  // is set once an enrolment has ended, so the owner rebuilds its list.
  CEnrollDlg(CRecordStore& store, CCommunication& connection, uint8_t deviceId, uint32_t userId,
             uint8_t updateFlag, bool& ownerListChanged);

 private:
  CRecordStore& store;
  CCommunication& connection;
  uint8_t deviceId;
  uint32_t userId;
  uint8_t updateFlag;
  bool& ownerListChanged;
};
