/*
 * Connects the Setting window to a CSettingDlg. The constructor builds a password group and a
 * language group, each with its Set button, plus an Exit row, and routes every button click to the
 * logic. DataToControls fills titles, labels, both passwords and the language list from the
 * logic's members. ControlsToData writes the two passwords and the chosen language index back to
 * the logic. The logic's handlers decide what Set and Exit do.
 */
#include "qt/preferences/setting_dlg_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/qt_text.h"

SettingDlgView::SettingDlgView(CSettingDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      passwordGroup(new QGroupBox(this)),
      passwordLabel(new QLabel(passwordGroup)),
      newPasswordEdit(new QLineEdit(passwordGroup)),
      confirmLabel(new QLabel(passwordGroup)),
      confirmPasswordEdit(new QLineEdit(passwordGroup)),
      setPasswordButton(new QPushButton(passwordGroup)),
      languageGroup(new QGroupBox(this)),
      languageLabel(new QLabel(languageGroup)),
      languageList(new QComboBox(languageGroup)),
      setLanguageButton(new QPushButton(languageGroup)),
      exitButton(new QPushButton(this)) {
  newPasswordEdit->setObjectName(QStringLiteral("newPassword"));
  confirmPasswordEdit->setObjectName(QStringLiteral("confirmPassword"));
  setPasswordButton->setObjectName(QStringLiteral("setPassword"));
  languageList->setObjectName(QStringLiteral("language"));
  setLanguageButton->setObjectName(QStringLiteral("setLanguage"));
  exitButton->setObjectName(QStringLiteral("exit"));
  newPasswordEdit->setEchoMode(QLineEdit::Password);
  confirmPasswordEdit->setEchoMode(QLineEdit::Password);

  // Row 0 holds the new password and row 1 the confirmation. The Set button sits in column 2 of
  // the confirmation row, so both edit boxes keep the same width.
  auto* passwordGrid = new QGridLayout(passwordGroup);
  passwordGrid->addWidget(passwordLabel, 0, 0);
  passwordGrid->addWidget(newPasswordEdit, 0, 1);
  passwordGrid->addWidget(confirmLabel, 1, 0);
  passwordGrid->addWidget(confirmPasswordEdit, 1, 1);
  passwordGrid->addWidget(setPasswordButton, 1, 2);
  auto* languageRow = new QHBoxLayout(languageGroup);
  languageRow->addWidget(languageLabel);
  // A stretch factor of 1 gives the drop-down all the spare width, and the label and button keep
  // their natural size.
  languageRow->addWidget(languageList, 1);
  languageRow->addWidget(setLanguageButton);
  // This row is created without a parent; addLayout below takes ownership of it.
  auto* exitRow = new QHBoxLayout;
  exitRow->addStretch(1);
  exitRow->addWidget(exitButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(passwordGroup);
  layout->addWidget(languageGroup);
  layout->addLayout(exitRow);

  connect(setPasswordButton, &QPushButton::clicked, this, [this] { dialog.OnSetPassword(); });
  connect(setLanguageButton, &QPushButton::clicked, this, [this] { dialog.OnSetLanguage(); });
  connect(exitButton, &QPushButton::clicked, this, [this] { dialog.OnExit(); });
}

void SettingDlgView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  passwordGroup->setTitle(ToQString(dialog.passwordGroup));
  fieldLabels.Restart();
  fieldLabels.Bind(passwordLabel, newPasswordEdit, ToQString(dialog.passwordLabel));
  fieldLabels.Bind(confirmLabel, confirmPasswordEdit, ToQString(dialog.confirmLabel));
  // The same setText string is used for both Set buttons.
  setPasswordButton->setText(ToQString(dialog.setText));
  languageGroup->setTitle(ToQString(dialog.languageGroup));
  fieldLabels.Bind(languageLabel, languageList, ToQString(dialog.languageLabel));
  setLanguageButton->setText(ToQString(dialog.setText));
  exitButton->setText(ToQString(dialog.exitText));
  newPasswordEdit->setText(ToQString(dialog.newPassword));
  confirmPasswordEdit->setText(ToQString(dialog.confirmPassword));
  // The list is cleared first so that filling it again does not duplicate entries. The index is
  // set only after the items exist. For example, with languages {A, B} and languageSelection 1, B
  // is shown.
  languageList->clear();
  for (const std::u16string& language : dialog.languages) languageList->addItem(ToQString(language));
  languageList->setCurrentIndex(dialog.languageSelection);
}

void SettingDlgView::ControlsToData() {
  dialog.newPassword = FromQString(newPasswordEdit->text());
  dialog.confirmPassword = FromQString(confirmPasswordEdit->text());
  // QComboBox reports -1 here when the list is empty.
  dialog.languageSelection = languageList->currentIndex();
}
