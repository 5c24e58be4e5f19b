#pragma once
// The reader checks of the Connection Setting dialog as plain functions, so
// its worker and veyractl take the same steps: open the link to a reader that
// is not registered, see that it answers and whether it wants a password,
// and, once any password is settled, that it is the reader named.
#include <cstdint>

#include "link/communication.h"

// The reader's answer to the empty password that also means "no password".
constexpr int RESULT_NO_PASSWORD_SET = 116;

struct NewReaderProbe {
  int linkResult = LINK_OPEN;   // OpenLink's; the rest holds only when it is LINK_OPEN
  bool answers = false;         // TestConnection succeeded
  bool needsPassword = false;   // the empty password was refused
};

// `port` and `baudIndex` count only for a serial link.
NewReaderProbe ProbeNewReader(CCommunication& connection, int linkMode, int port, int baudIndex, uint8_t id);

// The reader on the open link reports `id` as its own.
bool NewReaderHasId(CCommunication& connection, uint8_t id);
