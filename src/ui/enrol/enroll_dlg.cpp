#include "ui/enrol/enroll_dlg.h"

CEnrollDlg::CEnrollDlg(CRecordStore& storeRef, CCommunication& connectionRef, uint8_t device, uint32_t user,
                       uint8_t update, bool& listChanged)
    : store(storeRef),
      connection(connectionRef),
      deviceId(device),
      userId(user),
      updateFlag(update),
      ownerListChanged(listChanged) {}
