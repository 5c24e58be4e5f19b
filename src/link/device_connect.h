#pragma once
// Opening the link to a registered reader and making sure it is the one
// expected. CCommunication::CheckDevice is defined beside ConnectDevice.
#include <cstdint>

#include "link/communication.h"
#include "store/record_store.h"

// 0 connected and checked; 1 no record, unusable link mode or the check
// failed; 2 and 3 as OpenLink. Without a record nothing is opened or closed.
int ConnectDevice(CCommunication& connection, CRecordStore& store, uint8_t devId, bool useStoredLinkMode,
                  bool showMessages, bool checkId);
