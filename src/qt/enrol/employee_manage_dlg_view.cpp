#include "qt/enrol/employee_manage_dlg_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "qt/enrol/labelled_field.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"

namespace {
constexpr int LIST_MINIMUM_WIDTH = 520;
}  // namespace

QPushButton* EmployeeManageDlgView::AddButton(const char* objectName, std::function<void()> action) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setAutoDefault(false);  // Enter does nothing in this window
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

EmployeeManageDlgView::EmployeeManageDlgView(CEmployeeManageDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef) {
  listGroup = new QGroupBox(this);
  userList = new QtReportCtrlWidget(dialog.userList, listGroup);
  userList->setObjectName(QStringLiteral("userList"));
  userList->setMinimumWidth(LIST_MINIMUM_WIDTH);
  (new QVBoxLayout(listGroup))->addWidget(userList);

  nameLabel = new QLabel(this);
  name = new QLineEdit(this);
  name->setObjectName(QStringLiteral("name"));
  userIdLabel = new QLabel(this);
  userId = new QLineEdit(this);
  userId->setObjectName(QStringLiteral("userId"));
  for (QLineEdit* field : {name, userId}) field->setEnabled(false);
  auto* fields = new QGridLayout;
  fields->addWidget(nameLabel, 0, 0);
  fields->addWidget(name, 0, 1);
  fields->addWidget(userIdLabel, 1, 0);
  fields->addWidget(userId, 1, 1);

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
  management->addWidget(update, 1, 0, 1, 2);
  management->addWidget(enroll, 2, 0);
  management->addWidget(selectUser, 2, 1);
  management->addWidget(remove, 3, 0);
  management->addWidget(removeAll, 3, 1);

  auto* side = new QVBoxLayout;
  side->addLayout(fields);
  side->addWidget(managementGroup);
  side->addStretch(1);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(close);
  side->addLayout(closeRow);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(listGroup, 1);
  layout->addLayout(side);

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
  ShowFieldLabel(nameLabel, name, t.name);
  ShowFieldLabel(userIdLabel, userId, t.userId);
  ShowFieldLabel(deviceLabel, device, t.deviceName);
  userList->setAccessibleName(ToQString(t.userListGroup));
  update->setText(ToQString(t.update));
  enroll->setText(ToQString(t.enroll));
  selectUser->setText(ToQString(t.selectUser));
  remove->setText(ToQString(t.remove));
  removeAll->setText(ToQString(t.removeAll));
  close->setText(ToQString(t.close));

  name->setText(ToQString(dialog.nameText));
  userId->setText(ToQString(dialog.userIdText));
  update->setChecked(dialog.updateChecked);
  {
    // Only the operator's choice is a selection change.
    QSignalBlocker quiet(device);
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
  for (QWidget* control : std::initializer_list<QWidget*>{deviceLabel, device, enroll, remove, close, update,
                                                          userList, removeAll, selectUser})
    control->setEnabled(enabled);
  if (dialog.WorkerRunning())
    setCursor(Qt::BusyCursor);
  else
    unsetCursor();
}

void EmployeeManageDlgView::ControlsToData() {
  dialog.nameText = FromQString(name->text());
  dialog.userIdText = FromQString(userId->text());
  dialog.updateChecked = update->isChecked();
  dialog.deviceSelection = device->currentIndex();
}
