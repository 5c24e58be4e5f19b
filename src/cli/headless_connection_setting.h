#pragma once
// Connection Setting and Device Name Input without windows, for the upload
// of a reader that is not registered: the dialog's worker opens and checks
// the link, its password prompt proves --password when the reader wants one,
// and the naming dialog checks --name. On success the link to the reader is
// open, as after the dialogs' OK.
#include <cstdint>
#include <string>

#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "store/record_layouts.h"

struct ConnectedNewReader {
  uint8_t id = 0;
  uint8_t password[DEVICE_PASSWORD_SIZE]{};
  std::u16string name;
};

// False after the dialogs' messages (or when Ctrl-C cancelled the setting).
bool ConnectNewReader(CCliSession& session, const CliRequest& request, ConnectedNewReader& reader);
