/*
 * Builds the photo and the read-only name and user ID fields that both enrolment windows show,
 * stacked in a layout the owning window places itself. Show rebinds the labels through the
 * window's FieldLabels and refills the fields; Name and UserId read them back.
 */
#include "qt/enrol/user_fields_panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "qt/enrol/labelled_rows.h"
#include "qt/field_labels.h"
#include "qt/qt_text.h"
#include "qt/widgets/photo_wnd_widget.h"

namespace {
constexpr int PHOTO_WIDTH = 120;
constexpr int PHOTO_HEIGHT = 150;
}  // namespace

// The widgets belong to `window`; the layout gets no parent until the caller adds it.
UserFieldsPanel::UserFieldsPanel(QWidget* window, CPhotoWnd& panel)
    : photo(new PhotoWndWidget(panel, window)),
      nameLabel(new QLabel(window)),
      userIdLabel(new QLabel(window)),
      name(new QLineEdit(window)),
      userId(new QLineEdit(window)),
      layout(new QVBoxLayout) {
  photo->setFixedSize(PHOTO_WIDTH, PHOTO_HEIGHT);
  name->setObjectName(QStringLiteral("name"));
  userId->setObjectName(QStringLiteral("userId"));
  // Filled from the list or the directory, never typed.
  name->setEnabled(false);
  userId->setEnabled(false);
  layout->addWidget(photo, 0, Qt::AlignHCenter);
  // No parent is given because this grid is nested inside the panel's layout.
  layout->addLayout(LabelledRows({{nameLabel, name}, {userIdLabel, userId}}));
}

void UserFieldsPanel::Show(FieldLabels& labels, const std::u16string& nameLabelText,
                           const std::u16string& userIdLabelText, const std::u16string& nameText,
                           const std::u16string& userIdText) {
  labels.Bind(nameLabel, name, ToQString(nameLabelText));
  labels.Bind(userIdLabel, userId, ToQString(userIdLabelText));
  name->setText(ToQString(nameText));
  userId->setText(ToQString(userIdText));
  // The photo is repainted because the photo panel's content may have changed.
  photo->update();
}

std::u16string UserFieldsPanel::Name() const { return FromQString(name->text()); }
std::u16string UserFieldsPanel::UserId() const { return FromQString(userId->text()); }
