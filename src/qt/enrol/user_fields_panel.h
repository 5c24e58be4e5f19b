#pragma once
// The chosen user as both enrolment windows show it: read-only Name and
// User ID fields under each other.
#include <string>

class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

class UserFieldsPanel {
 public:
  // The fields are children of `window`, named "name" and "userId".
  explicit UserFieldsPanel(QWidget* window);

  void Show(const std::u16string& nameLabelText, const std::u16string& userIdLabelText,
            const std::u16string& nameText, const std::u16string& userIdText);
  // The fields' texts.
  std::u16string Name() const;
  std::u16string UserId() const;

  QGridLayout* Layout() const { return layout; }

 private:
  QLabel *nameLabel, *userIdLabel;
  QLineEdit *name, *userId;
  QGridLayout* layout;
};
