/*
 * The Qt side of the device password prompt: a masked password edit and a device id line laid out
 * by LayOutPrompt above OK and Cancel, each button calling the CVerifyDevPassDlg logic. Besides
 * texts, DataToControls applies the logic's `deviceIdVisible` and `controlsEnabled` flags and
 * shows a busy cursor while its worker runs. Only the password travels back through
 * ControlsToData.
 */
#include "qt/devices/verify_dev_pass_dlg_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/busy_cursor.h"
#include "qt/prompt_layout.h"
#include "qt/qt_text.h"

VerifyDevPassDlgView::VerifyDevPassDlgView(CVerifyDevPassDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      promptLabel(new QLabel(this)),
      passwordEdit(new QLineEdit(this)),
      deviceIdLabel(new QLabel(this)),
      deviceIdEdit(new QLineEdit(this)),
      okButton(new QPushButton(this)),
      cancelButton(new QPushButton(this)) {
  passwordEdit->setObjectName(QStringLiteral("password"));
  deviceIdEdit->setObjectName(QStringLiteral("deviceId"));
  okButton->setObjectName(QStringLiteral("ok"));
  cancelButton->setObjectName(QStringLiteral("cancel"));
  // The edit shows placeholder characters instead of the typed password.
  passwordEdit->setEchoMode(QLineEdit::Password);
  LayOutPrompt(this, {{promptLabel, passwordEdit}, {deviceIdLabel, deviceIdEdit}}, okButton, cancelButton, 360);

  connect(okButton, &QPushButton::clicked, this, [this] { dialog.OnOK(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  passwordEdit->setFocus();
}

void VerifyDevPassDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  fieldLabels.Restart();
  fieldLabels.Bind(promptLabel, passwordEdit, ToQString(dialog.prompt));
  okButton->setText(ToQString(dialog.okText));
  cancelButton->setText(ToQString(dialog.cancelText));
  fieldLabels.Bind(deviceIdLabel, deviceIdEdit, ToQString(dialog.deviceIdLabel));
  deviceIdEdit->setText(ToQString(dialog.deviceIdText));
  // Label and field are shown or hidden together by the same flag.
  deviceIdLabel->setVisible(dialog.deviceIdVisible);
  deviceIdEdit->setVisible(dialog.deviceIdVisible);
  passwordEdit->setText(ToQString(dialog.password));
  // Only the password edit and OK follow `controlsEnabled`; Cancel is left out, so it stays
  // clickable while the others are disabled.
  for (QWidget* control : {static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(okButton)})
    control->setEnabled(dialog.controlsEnabled);
  ShowBusyCursor(this, dialog.WorkerRunning());
}

// Only the password is read back; the device id field is never copied into the logic.
void VerifyDevPassDlgView::ControlsToData() { dialog.password = FromQString(passwordEdit->text()); }
