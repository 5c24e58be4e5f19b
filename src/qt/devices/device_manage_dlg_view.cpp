/*
 * Builds the Device Manage window from four group boxes and a button row, and mirrors the
 * CDeviceManageDlg logic's fields into Qt controls and back. The constructor creates controls
 * through small helpers that record them in `labels`, `buttons` and `controlGroup`; DataToControls
 * later walks those records to set the current texts, fill the lists and enable or disable the
 * group as one. The records hold pointers into `dialog.texts`, so those strings must outlive the
 * window. ControlsToData copies edits as text and lists as indices back into the logic, and every
 * button click calls a logic handler directly.
 */
#include "qt/devices/device_manage_dlg_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "qt/window_placement.h"

namespace {
constexpr int LIST_WIDTH = 150;
}  // namespace

// Only a pointer to the text is kept, so each DataToControls shows whatever that string holds
// then; until the first call the label is empty.
QLabel* DeviceManageDlgView::AddLabel(const std::u16string& text, QWidget* field) {
  auto* label = new QLabel(this);
  labels.push_back({label, &text, field});
  return label;
}

// Every edit made here joins `controlGroup`, so `controlsEnabled` switches it with the rest.
QLineEdit* DeviceManageDlgView::AddEdit(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  controlGroup.push_back(edit);
  return edit;
}

// Like AddEdit: the list joins `controlGroup`; its entries arrive later through FillList.
QComboBox* DeviceManageDlgView::AddList(const char* name) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::fromLatin1(name));
  controlGroup.push_back(list);
  return list;
}

// The caption is set later from the recorded text in DataToControls; `action` runs on each click.
QPushButton* DeviceManageDlgView::AddButton(const char* name, const std::u16string& text,
                                            std::function<void()> action) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);  // Enter does nothing in this window
  buttons.emplace_back(button, &text);
  controlGroup.push_back(button);
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

DeviceManageDlgView::DeviceManageDlgView(CDeviceManageDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef) {
  const DeviceManageTexts& t = dialog.texts;
  listGroup = new QGroupBox(this);
  communicationGroup = new QGroupBox(this);
  operationGroup = new QGroupBox(this);
  informationGroup = new QGroupBox(this);

  // The list widget is built over the logic's own `deviceList`, so the logic sees the selection
  // without a copy.
  deviceList = new QtReportCtrlWidget(dialog.deviceList, listGroup);
  deviceList->setObjectName(QStringLiteral("deviceList"));
  deviceList->setMinimumWidth(LIST_WIDTH);
  controlGroup.push_back(deviceList);
  (new QVBoxLayout(listGroup))->addWidget(deviceList);

  deviceName = AddEdit("deviceName");
  // DEVICE_NAME_FIELD_LIMIT caps what can be typed, before the logic sees the text.
  deviceName->setMaxLength(DEVICE_NAME_FIELD_LIMIT);
  deviceId = AddEdit("deviceId");
  linkMode = AddList("linkMode");
  comPort = AddList("comPort");
  baudRate = AddList("baudRate");
  newBaudRate = AddList("newBaudRate");
  password = AddEdit("password");
  confirmPassword = AddEdit("confirmPassword");
  password->setEchoMode(QLineEdit::Password);
  confirmPassword->setEchoMode(QLineEdit::Password);
  auto* linkGrid = new QGridLayout(communicationGroup);
  // Each row pairs a text with its field; the loop below puts the label in column 0, the field in
  // column 1, and records the label as naming that field.
  const std::pair<const std::u16string*, QWidget*> linkRows[] = {
      {&t.deviceName, deviceName},      {&t.deviceId, deviceId},
      {&t.communicationMode, linkMode}, {&t.comPort, comPort},
      {&t.baudRate, baudRate},          {&t.newBaudRate, newBaudRate},
      {&t.password, password},          {&t.confirmPassword, confirmPassword}};
  int row = 0;
  for (const auto& [text, field] : linkRows) {
    linkGrid->addWidget(AddLabel(*text, field), row, 0);
    linkGrid->addWidget(field, row++, 1);
  }
  // After eight rows `row` is 8; stretching that empty row keeps the rows packed at the top.
  linkGrid->setRowStretch(row, 1);

  wiegandMode = AddList("wiegandMode");
  identifyMode = AddList("identifyMode");
  fpTimeOut = AddEdit("fpTimeOut");
  standbyTime = AddEdit("standbyTime");
  lockDelay = AddEdit("lockDelay");
  alarmTime = AddEdit("alarmTime");
  indicator = AddList("indicator");
  // The slider is made by hand rather than by a helper, so it is added to `controlGroup`
  // explicitly; its number label stays outside the group.
  securityLevel = new QSlider(Qt::Horizontal, this);
  securityLevel->setObjectName(QStringLiteral("securityLevel"));
  securityLevel->setRange(SECURITY_LEVEL_MIN, SECURITY_LEVEL_MAX);
  securityLevel->setTickPosition(QSlider::TicksBelow);
  controlGroup.push_back(securityLevel);
  securityNumber = new QLabel(this);
  securityNumber->setObjectName(QStringLiteral("securityNumber"));
  // The number beside the slider follows each move at once, without waiting for ControlsToData.
  connect(securityLevel, &QSlider::valueChanged, securityNumber,
          [this](int value) { securityNumber->setNum(value); });
  auto* operationGrid = new QGridLayout(operationGroup);
  row = 0;
  for (const auto& [text, field] : {std::pair<const std::u16string*, QWidget*>{&t.wiegandMode, wiegandMode},
                                    {&t.identifyMode, identifyMode}}) {
    operationGrid->addWidget(AddLabel(*text, field), row, 0);
    // Lists span columns 1 and 2, matching the width of an edit plus its unit label.
    operationGrid->addWidget(field, row++, 1, 1, 2);
  }
  for (const auto& [text, field] : {std::pair<const std::u16string*, QWidget*>{&t.fpTimeOut, fpTimeOut},
                                    {&t.standbyTime, standbyTime},
                                    {&t.lockDelay, lockDelay},
                                    {&t.alarmTime, alarmTime}}) {
    operationGrid->addWidget(AddLabel(*text, field), row, 0);
    operationGrid->addWidget(field, row, 1);
    // A unit label has a null field, so DataToControls only sets its text and binds it to nothing.
    operationGrid->addWidget(AddLabel(t.second, nullptr), row++, 2);
  }
  operationGrid->addWidget(AddLabel(t.indicator, indicator), row, 0);
  operationGrid->addWidget(indicator, row++, 1, 1, 2);
  operationGrid->addWidget(AddLabel(t.securityLevel, securityLevel), row, 0);
  operationGrid->addWidget(securityLevel, row, 1);
  operationGrid->addWidget(securityNumber, row++, 2);
  operationGrid->addWidget(
      AddButton("autoBrightness", t.autoBrightness, [this] { dialog.OnAutoBrightnessAdjust(); }), row++, 0, 1,
      3);
  // Kept in a member so DataToControls can show or hide it by `ispButtonVisible`.
  enterIsp = AddButton("enterIsp", t.enterIsp, [this] { dialog.OnEnterIspMode(); });
  operationGrid->addWidget(enterIsp, row++, 0, 1, 3);
  operationGrid->setRowStretch(row, 1);

  // The counters are made directly, not through AddEdit, so they stay out of `controlGroup` and
  // remain enabled.
  userCount = new QLineEdit(this);
  fpCount = new QLineEdit(this);
  cardCount = new QLineEdit(this);
  firmware = new QLineEdit(this);
  auto* informationGrid = new QGridLayout(informationGroup);
  row = 0;
  for (const auto& [name, text, field] :
       {std::tuple<const char*, const std::u16string*, QLineEdit*>{"userCount", &t.userCount, userCount},
        {"fpCount", &t.fpCount, fpCount},
        {"cardCount", &t.cardCount, cardCount},
        {"firmware", &t.firmware, firmware}}) {
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    // Wide enough for a whole version or counter.
    const QString widest = field == firmware ? QStringLiteral("255.255.255.255") : QStringLiteral("65535");
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(widest + QStringLiteral("  ")) +
                           2 * field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
    informationGrid->addWidget(AddLabel(*text, field), row, 0);
    informationGrid->addWidget(field, row++, 1);
  }
  informationGrid->setRowStretch(row, 1);

  auto* panels = new QHBoxLayout;
  for (QGroupBox* group : {listGroup, communicationGroup, operationGroup, informationGroup})
    panels->addWidget(group);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(AddButton("add", t.add, [this] { dialog.OnAdd(); }));
  buttonRow->addWidget(AddButton("delete", t.remove, [this] { dialog.OnDelete(); }));
  buttonRow->addWidget(AddButton("setInformation", t.setInformation, [this] { dialog.OnSetInformation(); }));
  buttonRow->addWidget(AddButton("getInformation", t.getInformation, [this] { dialog.OnGetInformation(); }));
  buttonRow->addWidget(AddButton("deviceInit", t.deviceInit, [this] { dialog.OnDeviceInit(); }));
  buttonRow->addStretch(1);
  buttonRow->addWidget(AddButton("close", t.close, [this] { dialog.OnClose(); }));
  auto* layout = new QVBoxLayout(this);
  // Stretch 1 gives spare height to the panels; the button row keeps its natural height.
  layout->addLayout(panels, 1);
  layout->addLayout(buttonRow);
  // No smaller than the labels of the active language need.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  // Restored after the layout exists, under the same key the destructor saves with.
  RestoreWindowPlacement(this, QStringLiteral("DeviceManage"));

  // After the list widget's own handler, so the list already holds the new selection.
  connect(deviceList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { dialog.OnSelectionChanged(); });
}

DeviceManageDlgView::~DeviceManageDlgView() {
  // The placement is saved before the logic is told that the window is going.
  SaveWindowPlacement(this, QStringLiteral("DeviceManage"));
  dialog.OnDestroy();
}

void DeviceManageDlgView::FillList(QComboBox* list, const std::vector<std::u16string>& entries,
                                   int selection) {
  // The list is rebuilt only when the count changes; with the same count, such as five baud rates
  // under a new language, the texts are renamed in place. setCurrentIndex then applies
  // `selection`, and -1 leaves nothing chosen.
  if (list->count() != static_cast<int>(entries.size())) {
    list->clear();
    for (const std::u16string& entry : entries) list->addItem(ToQString(entry));
  } else {
    for (int i = 0; i < list->count(); ++i) list->setItemText(i, ToQString(entries[i]));
  }
  list->setCurrentIndex(selection);
}

void DeviceManageDlgView::DataToControls() {
  const DeviceManageTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  listGroup->setTitle(ToQString(t.deviceListGroup));
  communicationGroup->setTitle(ToQString(t.communicationGroup));
  operationGroup->setTitle(ToQString(t.operationGroup));
  informationGroup->setTitle(ToQString(t.informationGroup));
  // The field bindings are redone on each call with the current texts; unit labels, whose field is
  // null, only get their text.
  fieldLabels.Restart();
  for (const Label& label : labels) {
    if (label.field)
      fieldLabels.Bind(label.label, label.field, ToQString(*label.text));
    else
      label.label->setText(ToQString(*label.text));
  }
  // The list has no label of its own, so its accessible name comes from the group title.
  deviceList->setAccessibleName(AccessibleLabelName(ToQString(t.deviceListGroup)));
  for (const auto& [button, text] : buttons) button->setText(ToQString(*text));

  deviceName->setText(ToQString(dialog.deviceName));
  deviceId->setText(ToQString(dialog.deviceIdText));
  FillList(linkMode, dialog.linkModes, dialog.linkMode);
  FillList(comPort, dialog.comPorts, dialog.comPort);
  FillList(baudRate, dialog.baudRates, dialog.baudRate);
  // Both baud lists take the same entries but keep separate selections.
  FillList(newBaudRate, dialog.baudRates, dialog.newBaudRate);
  password->setText(ToQString(dialog.password));
  confirmPassword->setText(ToQString(dialog.confirmPassword));
  FillList(wiegandMode, dialog.wiegandModes, dialog.wiegandMode);
  FillList(identifyMode, dialog.identifyModes, dialog.identifyMode);
  FillList(indicator, dialog.indicators, dialog.indicator);
  fpTimeOut->setText(ToQString(dialog.fpTimeOut));
  standbyTime->setText(ToQString(dialog.standbyTime));
  lockDelay->setText(ToQString(dialog.lockDelay));
  alarmTime->setText(ToQString(dialog.alarmTimeText));
  securityLevel->setValue(dialog.securityLevel);
  // Reads back the slider rather than `dialog.securityLevel`, so the number shows the value after
  // QSlider clamps it to SECURITY_LEVEL_MIN..SECURITY_LEVEL_MAX; setting an unchanged value emits
  // no valueChanged, so the label is set here explicitly.
  securityNumber->setNum(securityLevel->value());
  userCount->setText(ToQString(dialog.userCount));
  fpCount->setText(ToQString(dialog.fpCount));
  cardCount->setText(ToQString(dialog.cardCount));
  firmware->setText(ToQString(dialog.firmware));

  // One flag sets every control in `controlGroup`; the counters and the slider number are not in
  // it.
  for (QWidget* control : controlGroup) control->setEnabled(dialog.controlsEnabled);
  // The cursor shows busy while the logic's worker runs, and the window stays live.
  ShowBusyCursor(this, dialog.WorkerRunning());
  enterIsp->setVisible(dialog.ispButtonVisible);
}

// Every editable control goes back to the logic; the counters and firmware are display only and
// are not read.
void DeviceManageDlgView::ControlsToData() {
  dialog.deviceName = FromQString(deviceName->text());
  dialog.deviceIdText = FromQString(deviceId->text());
  // Lists return indices, which are -1 when a list is empty or has nothing chosen.
  dialog.linkMode = linkMode->currentIndex();
  dialog.comPort = comPort->currentIndex();
  dialog.baudRate = baudRate->currentIndex();
  dialog.newBaudRate = newBaudRate->currentIndex();
  dialog.password = FromQString(password->text());
  dialog.confirmPassword = FromQString(confirmPassword->text());
  dialog.wiegandMode = wiegandMode->currentIndex();
  dialog.identifyMode = identifyMode->currentIndex();
  dialog.indicator = indicator->currentIndex();
  dialog.fpTimeOut = FromQString(fpTimeOut->text());
  dialog.standbyTime = FromQString(standbyTime->text());
  dialog.lockDelay = FromQString(lockDelay->text());
  dialog.alarmTimeText = FromQString(alarmTime->text());
  dialog.securityLevel = securityLevel->value();
}
