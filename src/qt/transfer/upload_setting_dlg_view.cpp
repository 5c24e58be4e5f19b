/*
 * Builds the Connection Setting window over a CUploadSettingDlg: a device id field and three
 * drop-down lists, laid out with OK and Cancel by LayOutPrompt. OK and Cancel clicks go to the
 * dialog's OnOK and OnCancel. DataToControls fills the texts, lists, selections and enabled state
 * from the dialog, and ControlsToData writes the id text and the three chosen indexes back. The
 * destructor calls OnDestroy.
 */
#include "qt/transfer/upload_setting_dlg_view.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/busy_cursor.h"
#include "qt/prompt_layout.h"
#include "qt/qt_text.h"

namespace {
// The items are rebuilt only when their count differs from entries. For example, with three rates
// shown and three in entries, nothing is cleared and only the current index is set.
void FillList(QComboBox* list, const std::vector<std::u16string>& entries, int selection) {
  if (list->count() != static_cast<int>(entries.size())) {
    list->clear();
    for (const std::u16string& entry : entries) list->addItem(ToQString(entry));
  }
  // The selection is applied on every call, including right after a rebuild, because clear leaves
  // no current item.
  list->setCurrentIndex(selection);
}
}  // namespace

UploadSettingDlgView::UploadSettingDlgView(CUploadSettingDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      idLabel(new QLabel(this)),
      modeLabel(new QLabel(this)),
      portLabel(new QLabel(this)),
      rateLabel(new QLabel(this)),
      deviceId(new QLineEdit(this)),
      linkMode(new QComboBox(this)),
      comPort(new QComboBox(this)),
      baudRate(new QComboBox(this)),
      okButton(new QPushButton(this)),
      cancelButton(new QPushButton(this)) {
  deviceId->setObjectName(QStringLiteral("deviceId"));
  linkMode->setObjectName(QStringLiteral("linkMode"));
  comPort->setObjectName(QStringLiteral("comPort"));
  baudRate->setObjectName(QStringLiteral("baudRate"));
  okButton->setObjectName(QStringLiteral("ok"));
  cancelButton->setObjectName(QStringLiteral("cancel"));
  // Each label sits beside its field in this order, with OK and Cancel below.
  LayOutPrompt(this, {{idLabel, deviceId}, {modeLabel, linkMode}, {portLabel, comPort}, {rateLabel, baudRate}},
               okButton, cancelButton, 320);
  connect(okButton, &QPushButton::clicked, this, [this] { dialog.OnOK(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  deviceId->setFocus();
}

UploadSettingDlgView::~UploadSettingDlgView() { dialog.OnDestroy(); }

void UploadSettingDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  labels.Restart();
  labels.Bind(idLabel, deviceId, ToQString(dialog.deviceIdLabel));
  labels.Bind(modeLabel, linkMode, ToQString(dialog.communicationModeLabel));
  labels.Bind(portLabel, comPort, ToQString(dialog.comPortLabel));
  labels.Bind(rateLabel, baudRate, ToQString(dialog.baudRateLabel));
  okButton->setText(ToQString(dialog.okText));
  cancelButton->setText(ToQString(dialog.cancelText));
  deviceId->setText(ToQString(dialog.deviceIdText));
  FillList(linkMode, dialog.linkModes, dialog.linkMode);
  FillList(comPort, dialog.comPorts, dialog.comPort);
  FillList(baudRate, dialog.baudRates, dialog.baudRate);
  // Cancel is not in this group, so it stays enabled while the fields and OK are disabled.
  for (QWidget* control : {static_cast<QWidget*>(deviceId), static_cast<QWidget*>(linkMode),
                           static_cast<QWidget*>(comPort), static_cast<QWidget*>(baudRate),
                           static_cast<QWidget*>(okButton)})
    control->setEnabled(dialog.controlsEnabled);
  ShowBusyCursor(this, dialog.WorkerRunning());
}

// Each index is written as it stands, which is -1 for a list with no current item.
void UploadSettingDlgView::ControlsToData() {
  dialog.deviceIdText = FromQString(deviceId->text());
  dialog.linkMode = linkMode->currentIndex();
  dialog.comPort = comPort->currentIndex();
  dialog.baudRate = baudRate->currentIndex();
}
