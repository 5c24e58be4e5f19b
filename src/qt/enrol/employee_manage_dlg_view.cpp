/*
 * Builds the Employee Manage window around a CEmployeeManageDlg. The constructor lays out the user
 * list, the shared user fields panel and the device and enrolment group, and wires each button and
 * the device combo box straight to a dialog handler. DataToControls copies texts, values and the
 * enabled state from the dialog into the widgets, and ControlsToData copies the name, user ID,
 * update tick and device choice back. The destructor reports the window's end through OnDestroy.
 */
#include "qt/enrol/employee_manage_dlg_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"

namespace {
constexpr int LIST_MINIMUM_WIDTH = 580;  // the six columns side by side
}  // namespace

// Makes a button owned by the window, with the given object name, that runs `action` on click; the
// caller decides where it goes in the layout.
QPushButton* EmployeeManageDlgView::AddButton(const char* objectName, std::function<void()> action) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setAutoDefault(false);  // Enter does nothing in this window
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

// userFields is built in the initializer list because its widgets need this window as parent and
// the dialog's photo panel as their source.
EmployeeManageDlgView::EmployeeManageDlgView(CEmployeeManageDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef), userFields(this, logicRef.photo) {
  listGroup = new QGroupBox(this);
  userList = new QtReportCtrlWidget(dialog.userList, listGroup);
  userList->setObjectName(QStringLiteral("userList"));
  userList->setMinimumWidth(LIST_MINIMUM_WIDTH);
  (new QVBoxLayout(listGroup))->addWidget(userList);

  managementGroup = new QGroupBox(this);
  deviceLabel = new QLabel(managementGroup);
  device = new QComboBox(managementGroup);
  device->setObjectName(QStringLiteral("device"));
  update = new QCheckBox(managementGroup);
  update->setObjectName(QStringLiteral("update"));
  enroll = AddButton("enroll", [this] { dialog.OnEnroll(); });
  selectUser = AddButton("selectUser", [this] { dialog.OnSelectUser(); });
  remove = AddButton("delete", [this] { dialog.OnDelete(); });
  removeAll = AddButton("deleteAll", [this] { dialog.OnDeleteAll(); });
  close = AddButton("close", [this] { dialog.OnClose(); });
  auto* management = new QGridLayout(managementGroup);
  management->addWidget(deviceLabel, 0, 0);
  management->addWidget(device, 0, 1);
  // The update box spans both columns of row 1, so its text is not squeezed into the label column.
  management->addWidget(update, 1, 0, 1, 2);
  management->addWidget(enroll, 2, 0);
  management->addWidget(selectUser, 2, 1);
  management->addWidget(remove, 3, 0);
  management->addWidget(removeAll, 3, 1);

  // The stretch between the management group and the Close row keeps Close at the bottom right
  // however tall the window gets.
  auto* side = new QVBoxLayout;
  side->addLayout(userFields.Layout());
  side->addWidget(managementGroup);
  side->addStretch(1);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(close);
  side->addLayout(closeRow);
  auto* layout = new QHBoxLayout(this);
  // The list takes stretch factor 1, so extra width goes to it and the side column stays at its
  // size hint.
  layout->addWidget(listGroup, 1);
  layout->addLayout(side);

  // The new index is stored before OnDeviceSelectionChanged runs, so the handler sees the
  // operator's choice; refills in DataToControls block this signal.
  connect(device, &QComboBox::currentIndexChanged, this, [this](int index) {
    dialog.deviceSelection = index;
    dialog.OnDeviceSelectionChanged();
  });
}

EmployeeManageDlgView::~EmployeeManageDlgView() { dialog.OnDestroy(); }

void EmployeeManageDlgView::DataToControls() {
  const EmployeeManageTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  listGroup->setTitle(ToQString(t.userListGroup));
  managementGroup->setTitle(ToQString(t.managementGroup));
  // Restart forgets the letters already used, so the Bind calls that follow hand out mnemonics
  // again in the same order on every refresh: name, user ID, then device.
  fieldLabels.Restart();
  userFields.Show(fieldLabels, t.name, t.userId, dialog.nameText, dialog.userIdText);
  fieldLabels.Bind(deviceLabel, device, ToQString(t.deviceName));
  userList->setAccessibleName(ToQString(t.userListGroup));
  update->setText(ToQString(t.update));
  enroll->setText(ToQString(t.enroll));
  selectUser->setText(ToQString(t.selectUser));
  remove->setText(ToQString(t.remove));
  removeAll->setText(ToQString(t.removeAll));
  close->setText(ToQString(t.close));

  update->setChecked(dialog.updateChecked);
  {
    // Only the operator's choice is a selection change.
    QSignalBlocker quiet(device);
    // The combo box is only cleared when the names differ; with the same three names, for example,
    // it keeps its items and only the current index is set.
    bool same = device->count() == static_cast<int>(dialog.deviceNames.size());
    for (int i = 0; same && i < device->count(); ++i)
      same = device->itemText(i) == ToQString(dialog.deviceNames[i]);
    if (!same) {
      device->clear();
      for (const std::u16string& entry : dialog.deviceNames) device->addItem(ToQString(entry));
    }
    device->setCurrentIndex(dialog.deviceSelection);
  }

  const bool enabled = dialog.controlsEnabled;
  // These controls follow controlsEnabled together; the name and user ID fields are not listed
  // because the panel keeps them disabled.
  for (QWidget* control : std::initializer_list<QWidget*>{deviceLabel, device, enroll, remove, close, update,
                                                          userList, removeAll, selectUser})
    control->setEnabled(enabled);
  // The busy cursor follows the worker, not controlsEnabled.
  ShowBusyCursor(this, dialog.WorkerRunning());
}

// Name and user ID come back from the disabled fields, so they return what DataToControls last
// wrote.
void EmployeeManageDlgView::ControlsToData() {
  dialog.nameText = userFields.Name();
  dialog.userIdText = userFields.UserId();
  dialog.updateChecked = update->isChecked();
  dialog.deviceSelection = device->currentIndex();
}
