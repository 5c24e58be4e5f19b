#include "qt/preferences/password_dlg_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
  passwordLabel->setBuddy(passwordEdit);
  okButton->setDefault(true);

  auto* field = new QHBoxLayout;
  field->addWidget(passwordLabel);
  field->addWidget(passwordEdit, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(field);
  layout->addLayout(buttons);
  setMinimumWidth(320);

  connect(okButton, &QPushButton::clicked, this, [this] { dialog.OnOK(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  passwordEdit->setFocus();
}

void PasswordDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  passwordLabel->setText(ToQString(dialog.passwordLabel));
  okButton->setText(ToQString(dialog.okText));
  cancelButton->setText(ToQString(dialog.cancelText));
  passwordEdit->setText(ToQString(dialog.password));
}

void PasswordDlgView::ControlsToData() { dialog.password = FromQString(passwordEdit->text()); }
