// scan: the main window's device scan, every registered reader probed on its
// serial line in turn.
#include <map>

#include "app/veyra_control_dlg.h"
#include "cli/cli_commands.h"
#include "cli/cli_dialog_host.h"
#include "cli/text_table.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "ui/window_messages.h"

namespace {

// The scan's verdict in words that do not change with the language.
const char* ScanStatus(const std::map<int, int>& states, int row) {
  auto state = states.find(row);
  if (state == states.end()) return "not-checked";
  switch (state->second) {
    case SCAN_ON_LINE: return "online";
    case SCAN_OFF_LINE: return "offline";
    case SCAN_UNREADABLE: return "unreadable";
    default: return "not-checked";  // still connecting when the scan ended
  }
}

}  // namespace

CommandOutput RunScan(CCliSession& session) {
  ManagementDialogs none;  // no button of the window is pressed
  CVeyraControlDlg window(session.process.store, session.process.connection, FromUtf8(DataDirectory()), none);
  CCliDialogHost host(window, session.messages);
  std::map<int, int> states;  // row -> last scan state
  host.onDeliver = [&states](const PostedMessage& posted) {
    if (posted.message == WM_USER_SCAN_STATE)
      states[static_cast<int>(posted.wParam)] = static_cast<int>(posted.lParam);
  };
  host.Open();
  window.OnScanButton();
  if (window.Scanning()) {
    const PostedMessage done = host.PumpUntil(WM_USER_WORK_DONE);
    if (done.lParam != 0) return {EXIT_WORK_FAILED};
  } else if (!window.rows.empty()) {
    return {EXIT_WORK_FAILED};  // the worker could not start
  }

  CommandOutput output;
  nlohmann::ordered_json readers = nlohmann::ordered_json::array();
  std::vector<std::vector<std::u16string>> rows;
  for (size_t i = 0; i < window.rows.size(); ++i) {
    const DeviceListRow& row = window.rows[i];
    rows.push_back({row.number, row.deviceId, row.name, row.linkState});
    readers.push_back({{"no", i},
                       {"id", std::stoi(ToUtf8(row.deviceId))},
                       {"name", ToUtf8(row.name)},
                       {"state", ToUtf8(row.linkState)},
                       {"status", ScanStatus(states, static_cast<int>(i))},
                       {"online", states[static_cast<int>(i)] == SCAN_ON_LINE}});
  }
  output.json = nlohmann::ordered_json{{"readers", readers}};
  output.text = TextTable(window.columnHeaders, rows);
  return output;
}
