#include "qt/enrol/user_fields_panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "qt/enrol/labelled_field.h"
#include "qt/qt_text.h"

UserFieldsPanel::UserFieldsPanel(QWidget* window)
    : nameLabel(new QLabel(window)),
      userIdLabel(new QLabel(window)),
      name(new QLineEdit(window)),
      userId(new QLineEdit(window)) {
  name->setObjectName(QStringLiteral("name"));
  userId->setObjectName(QStringLiteral("userId"));
  // Filled from the list or the directory, never typed.
  name->setEnabled(false);
  userId->setEnabled(false);
  layout = LabelledRows({{nameLabel, name}, {userIdLabel, userId}});
}

void UserFieldsPanel::Show(const std::u16string& nameLabelText, const std::u16string& userIdLabelText,
                           const std::u16string& nameText, const std::u16string& userIdText) {
  ShowFieldLabel(nameLabel, name, nameLabelText);
  ShowFieldLabel(userIdLabel, userId, userIdLabelText);
  name->setText(ToQString(nameText));
  userId->setText(ToQString(userIdText));
}

std::u16string UserFieldsPanel::Name() const { return FromQString(name->text()); }
std::u16string UserFieldsPanel::UserId() const { return FromQString(userId->text()); }
