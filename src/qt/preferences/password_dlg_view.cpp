/*
 * Connects the password prompt's label, masked edit box and OK/Cancel buttons to a CPasswordDlg.
 * The constructor builds and wires the widgets. DataToControls copies the logic's texts and
 * password into them, and ControlsToData copies the typed password back to the logic.
 */
#include "qt/preferences/password_dlg_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/prompt_layout.h"
#include "qt/qt_text.h"

PasswordDlgView::PasswordDlgView(CPasswordDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      passwordLabel(new QLabel(this)),
      passwordEdit(new QLineEdit(this)),
      okButton(new QPushButton(this)),
      cancelButton(new QPushButton(this)) {
  passwordEdit->setObjectName(QStringLiteral("password"));
  okButton->setObjectName(QStringLiteral("ok"));
  cancelButton->setObjectName(QStringLiteral("cancel"));
  passwordEdit->setEchoMode(QLineEdit::Password);
  // One label/edit row sits above OK and Cancel, OK is the default button, and the window is at
  // least 320 pixels wide.
  LayOutPrompt(this, {{passwordLabel, passwordEdit}}, okButton, cancelButton, 320);

  connect(okButton, &QPushButton::clicked, this, [this] { dialog.OnOK(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  passwordEdit->setFocus();
}

void PasswordDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  fieldLabels.Restart();
  fieldLabels.Bind(passwordLabel, passwordEdit, ToQString(dialog.passwordLabel));
  okButton->setText(ToQString(dialog.okText));
  cancelButton->setText(ToQString(dialog.cancelText));
  passwordEdit->setText(ToQString(dialog.password));
  // When selectPassword is set, the whole text is selected so the operator's next keystrokes
  // replace it.
  if (dialog.selectPassword) {
    passwordEdit->setFocus();
    passwordEdit->selectAll();
  }
}

void PasswordDlgView::ControlsToData() { dialog.password = FromQString(passwordEdit->text()); }
