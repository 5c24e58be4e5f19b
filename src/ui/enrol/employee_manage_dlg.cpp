// Employee Manage: opening, the device combo, the user list and fields,
// Select User and closing.
#include "ui/enrol/employee_manage_dlg.h"

#include "platform/resource_strings.h"
#include "ui/devices/device_texts.h"
#include "ui/devices/form_numbers.h"
#include "ui/enrol/directory_photo.h"
#include "ui/enrol/enrolled_users.h"
#include "ui/enrol/select_user_dlg.h"
#include "ui/user_id_text.h"
#include "ui/window_messages.h"

namespace {

constexpr uint32_t IDS_EMPLOYEE_MANAGE_CAPTION = 111;
constexpr uint32_t IDS_USER_LIST_IN = 123;
constexpr uint32_t IDS_NAME = 157;
constexpr uint32_t IDS_CARD_MANAGEMENT_GROUP = 163;
constexpr uint32_t IDS_UPDATE = 164;
constexpr uint32_t IDS_ENROLL = 166;
constexpr uint32_t IDS_USER_LIST = 184;
constexpr uint32_t IDS_USER_ID = 259;
constexpr uint32_t IDS_DELETE_ALL = 319;
constexpr uint32_t IDS_SELECT_USER = 343;

// Only the first %s is replaced, and a format without one comes back unchanged. For example,
// "Users in %s" with "Door 1" gives "Users in Door 1".
std::u16string WithName(std::u16string format, const std::u16string& name) {
  const size_t at = format.find(u"%s");
  if (at != std::u16string::npos) format.replace(at, 2, name);
  return format;
}

}  // namespace

CEmployeeManageDlg::CEmployeeManageDlg(CRecordStore& storeRef, CCommunication& connectionRef)
    : store(storeRef), connection(connectionRef) {
  // The watcher forwards every row change to OnUserListItemChanged, so the destructor removes it
  // again.
  userList.AddObserver(&listWatcher);
  // The mailbox turns the worker's posts into PostMessage calls on this dialog. It is connected
  // here and again in each OnInitDialog.
  ConnectMailbox();
}

CEmployeeManageDlg::~CEmployeeManageDlg() {
  // The order matters: forwarding stops first, the job is told to stop, and only then does Join
  // wait. This way no message reaches a dialog that is being destroyed.
  mailbox->Disconnect();
  if (job) job->cancelRequested = true;
  worker.Join();
  userList.RemoveObserver(&listWatcher);
}

void CEmployeeManageDlg::ConnectMailbox() {
  mailbox->Connect(
      [this](uint32_t message, intptr_t wParam, intptr_t lParam) { PostMessage(message, wParam, lParam); });
}

void CEmployeeManageDlg::OnInitDialog() {
  ConnectMailbox();  // again, for a dialog shown a second time
  texts.caption = LoadResString(IDS_EMPLOYEE_MANAGE_CAPTION);
  texts.userListGroup = LoadResString(IDS_USER_LIST);
  texts.name = LoadResString(IDS_NAME);
  texts.userId = LoadResString(IDS_USER_ID);
  texts.managementGroup = LoadResString(IDS_CARD_MANAGEMENT_GROUP);
  texts.deviceName = LoadResString(IDS_DEVICE_NAME_LABEL);
  texts.update = LoadResString(IDS_UPDATE);
  texts.enroll = LoadResString(IDS_ENROLL);
  texts.selectUser = LoadResString(IDS_SELECT_USER);
  texts.remove = LoadResString(IDS_DELETE_BUTTON);
  texts.removeAll = LoadResString(IDS_DELETE_ALL);
  texts.close = LoadResString(IDS_CLOSE_BUTTON);

  SetUpEnrolledUserList(userList);
  userList.SetSingleSelection(true);
  userList.DeleteAllItems();
  nameText.clear();
  userIdText.clear();
  updateChecked = false;
  photo.Clear();
  // A value of 0 means no device, and Delete refuses to run until a device is picked.
  currentDeviceId = 0;
  selectedUserId = 0;
  controlsEnabled = true;
  // The combo starts with no selection, and the user list stays empty until the operator picks a
  // device.
  FillDeviceCombo();
}

void CEmployeeManageDlg::OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
  // Only the shared worker messages are answered; any other message is ignored.
  HandleWorkerMessage(*this, message, wParam, lParam);
}

void CEmployeeManageDlg::OnCancel() {
  // Without a running worker the mailbox stays connected here. OnDestroy disconnects it and joins
  // the worker in either case.
  if (workerRunning) {
    job->cancelRequested = true;
    // Nobody is left to show the outcome.
    mailbox->Disconnect();
  }
  EndDialog(IDCANCEL_RESULT);
}

void CEmployeeManageDlg::OnDestroy() {
  mailbox->Disconnect();
  if (job) job->cancelRequested = true;
  worker.Join();
  workerRunning = false;
}

void CEmployeeManageDlg::FillDeviceCombo() {
  // Names are kept in store order, so deviceSelection indexes straight into them.
  deviceNames.clear();
  deviceSelection = -1;
  DeviceRecord entry{};
  for (bool more = store.FirstDevice(entry); more; more = store.NextDevice(entry))
    deviceNames.emplace_back(NameFieldText(entry.name));
}

uint8_t CEmployeeManageDlg::SelectedDeviceId() {
  if (deviceSelection < 0 || deviceSelection >= static_cast<int>(deviceNames.size())) return 0;
  uint8_t id = 0;
  if (store.FindDeviceByName(deviceNames[deviceSelection], id) != STORE_OK) return 0;
  return id;
}

void CEmployeeManageDlg::FillUserList(uint8_t deviceId) {
  FillEnrolledUserList(userList, ReadEnrolledUsers(store, deviceId));
}

void CEmployeeManageDlg::EnableControls(bool enable) {
  controlsEnabled = enable;
  DataToControls();
}

void CEmployeeManageDlg::OnDeviceSelectionChanged() {
  // An index outside the list counts as no selection: the device is forgotten and the operator is
  // asked to pick one.
  if (deviceSelection < 0 || deviceSelection >= static_cast<int>(deviceNames.size())) {
    currentDeviceId = 0;
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  uint8_t id = 0;
  // A name no longer in the store leaves the previous device and list in place and shows no
  // message.
  if (store.FindDeviceByName(deviceNames[deviceSelection], id) != STORE_OK) return;
  currentDeviceId = id;
  FillUserList(id);
  texts.userListGroup = WithName(LoadResString(IDS_USER_LIST_IN), deviceNames[deviceSelection]);
  DataToControls();
}

void CEmployeeManageDlg::OnUserListItemChanged() {
  // Unselecting also arrives here, so only a change that leaves a row selected loads a user.
  if (userList.GetItemCount() == 0) return;
  const std::vector<int> selected = userList.GetSelectedRows();
  if (selected.empty()) return;
  const int row = selected.back();
  const uint32_t userId = TextToNumber(userList.GetItemText(row, ENROLLED_COL_USER_ID));
  userIdText = userList.GetItemText(row, ENROLLED_COL_USER_ID);
  nameText = userList.GetItemText(row, ENROLLED_COL_NAME);
  // The form is shown before the store lookup, so the id and name appear even when the user cannot
  // be read.
  DataToControls();
  UserRecord user{};
  if (store.GetUser(userId, user) != STORE_OK) return;  // the panel keeps what it showed
  ShowDirectoryPhoto(store, user, photo);
  DataToControls();
}

void CEmployeeManageDlg::OnSelectUser() {
  if (workerRunning) return;
  if (deviceSelection < 0) {
    MessageBox(LoadResString(IDS_SELECT_DEVICE));
    return;
  }
  const uint8_t id = SelectedDeviceId();
  // An unregistered name gives 0, so such a device does nothing here and shows no message.
  if (id == 0) return;
  currentDeviceId = id;
  CSelectUserDlg select(store, selectedUserId);
  // Only an OK end shows the chosen user; a cancel leaves the form as it was.
  if (RunChildDialog(select) == IDOK_RESULT) ShowSelectedUser();
}

void CEmployeeManageDlg::ShowSelectedUser() {
  if (selectedUserId == 0) return;
  UserRecord user{};
  // A user gone from the directory shows no name (and so cannot be enrolled)
  // and no photo, rather than the name and photo of the user shown before.
  if (store.GetUser(selectedUserId, user) == STORE_OK) {
    nameText = std::u16string(NameFieldText(user.name));
    userIdText = DecimalText(user.userId);
    ShowDirectoryPhoto(store, user, photo);
  } else {
    nameText.clear();
    // The id still shows, so the operator sees which user is missing.
    userIdText = DecimalText(selectedUserId);
    photo.Clear();
  }
  DataToControls();
}
