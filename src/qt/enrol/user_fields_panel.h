#pragma once
// The chosen user as both enrolment windows show it: the photo panel above
// read-only Name and User ID fields.
#include <string>

class CPhotoWnd;
class FieldLabels;
class PhotoWndWidget;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

class UserFieldsPanel {
 public:
  // The widgets are children of `window`, named "photo", "name" and "userId".
  UserFieldsPanel(QWidget* window, CPhotoWnd& photo);

  // Texts and values; the photo is painted anew.
  void Show(FieldLabels& labels, const std::u16string& nameLabelText, const std::u16string& userIdLabelText,
            const std::u16string& nameText, const std::u16string& userIdText);
  // The fields' texts.
  std::u16string Name() const;
  std::u16string UserId() const;

  QVBoxLayout* Layout() const { return layout; }

 private:
  PhotoWndWidget* photo;
  QLabel *nameLabel, *userIdLabel;
  QLineEdit *name, *userId;
  QVBoxLayout* layout;
};
