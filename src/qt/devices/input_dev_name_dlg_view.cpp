/*
 * The Qt side of the device name prompt: a read-only id line and a name edit laid out by
 * LayOutPrompt above OK and Cancel, each button calling the CInputDevNameDlg logic. DataToControls
 * binds both labels to their fields and fills the texts; ControlsToData returns only the name.
 */
#include "qt/devices/input_dev_name_dlg_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/prompt_layout.h"
#include "qt/qt_text.h"

InputDevNameDlgView::InputDevNameDlgView(CInputDevNameDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      idLabel(new QLabel(this)),
      idEdit(new QLineEdit(this)),
      promptLabel(new QLabel(this)),
      nameEdit(new QLineEdit(this)),
      okButton(new QPushButton(this)),
      cancelButton(new QPushButton(this)) {
  idEdit->setObjectName(QStringLiteral("deviceId"));
  nameEdit->setObjectName(QStringLiteral("name"));
  okButton->setObjectName(QStringLiteral("ok"));
  cancelButton->setObjectName(QStringLiteral("cancel"));
  // The id is shown for reference and never read back into the logic.
  idEdit->setReadOnly(true);
  LayOutPrompt(this, {{idLabel, idEdit}, {promptLabel, nameEdit}}, okButton, cancelButton, 360);

  connect(okButton, &QPushButton::clicked, this, [this] { dialog.OnOK(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  // The name edit takes focus, so typing starts there when the window opens.
  nameEdit->setFocus();
}

void InputDevNameDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  fieldLabels.Restart();
  fieldLabels.Bind(idLabel, idEdit, ToQString(dialog.idLabel));
  idEdit->setText(ToQString(dialog.deviceIdText));
  fieldLabels.Bind(promptLabel, nameEdit, ToQString(dialog.prompt));
  okButton->setText(ToQString(dialog.okText));
  cancelButton->setText(ToQString(dialog.cancelText));
  nameEdit->setText(ToQString(dialog.name));
}

void InputDevNameDlgView::ControlsToData() { dialog.name = FromQString(nameEdit->text()); }
