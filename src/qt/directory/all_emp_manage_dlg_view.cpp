/*
 * The Qt side of the all-employee manager: a user list on the left and, on the right, a form for
 * id and name, a photo panel and buttons that call CAllEmpManageDlg handlers. The constructor
 * installs `choosePhotoFile` in the logic so the logic can ask for a photo path through a Qt file
 * dialog, and the destructor removes it again. DataToControls pushes texts and field values and
 * repaints the photo; ControlsToData returns the two edits.
 */
#include "qt/directory/all_emp_manage_dlg_view.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"
#include "qt/widgets/photo_wnd_widget.h"

// Builds a Qt file dialog filter: each filter becomes "label (patterns)" with patterns joined by
// spaces, and entries join with ";;". A filter "Images" with "*.jpg" and "*.bmp" gives "Images
// (*.jpg *.bmp)".
QString QtFileDialogFilter(const std::vector<FileTypeFilter>& filters) {
  QStringList entries;
  for (const FileTypeFilter& filter : filters) {
    QStringList patterns;
    for (const std::u16string& pattern : filter.patterns) patterns << ToQString(pattern);
    entries << ToQString(filter.label) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

// Not auto-default, so a button taking focus does not make Enter press it.
QPushButton* AllEmpManageDlgView::AddButton(const char* name, std::function<void()> action) {
  auto* button = new QPushButton(this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, std::move(action));
  return button;
}

AllEmpManageDlgView::AllEmpManageDlgView(CAllEmpManageDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      userList(new QtReportCtrlWidget(dialog.userList, this)),
      formGroup(new QGroupBox(this)),
      photoGroup(new QGroupBox(this)),
      userIdLabel(new QLabel(formGroup)),
      nameLabel(new QLabel(formGroup)),
      userIdEdit(new QLineEdit(formGroup)),
      nameEdit(new QLineEdit(formGroup)),
      registerButton(AddButton("register", [this] { dialog.OnRegister(); })),
      deleteButton(AddButton("delete", [this] { dialog.OnDeleteUsers(); })),
      openButton(AddButton("openPhoto", [this] { dialog.OnOpenPhoto(); })),
      deletePhotoButton(AddButton("deletePhoto", [this] { dialog.OnDeletePhoto(); })),
      closeButton(AddButton("close", [this] { dialog.OnClose(); })),
      photo(new PhotoWndWidget(dialog.photo, photoGroup)) {
  userList->setObjectName(QStringLiteral("userList"));
  userList->setMinimumWidth(350);
  // The last column takes whatever width the list has left over.
  userList->horizontalHeader()->setStretchLastSection(true);  // names take what is left
  userIdEdit->setObjectName(QStringLiteral("userId"));
  nameEdit->setObjectName(QStringLiteral("name"));
  // Fixed at the widget's own size hint, so the layouts never stretch or squeeze the photo.
  photo->setFixedSize(photo->sizeHint());

  auto* form = new QGridLayout(formGroup);
  form->addWidget(userIdLabel, 0, 0);
  form->addWidget(userIdEdit, 0, 1);
  form->addWidget(nameLabel, 1, 0);
  form->addWidget(nameEdit, 1, 1);
  auto* formButtons = new QHBoxLayout;
  formButtons->addStretch(1);
  formButtons->addWidget(registerButton);
  formButtons->addWidget(deleteButton);
  // The form's buttons span both columns, pushed to the right by the stretch.
  form->addLayout(formButtons, 2, 0, 1, 2);

  auto* photoButtons = new QVBoxLayout;
  photoButtons->addWidget(openButton);
  photoButtons->addWidget(deletePhotoButton);
  photoButtons->addStretch(1);
  auto* photoRow = new QHBoxLayout(photoGroup);
  photoRow->addWidget(photo);
  photoRow->addLayout(photoButtons);

  auto* right = new QVBoxLayout;
  right->addWidget(formGroup);
  right->addWidget(photoGroup);
  // The stretch below the photo group keeps the close row at the bottom.
  right->addStretch(1);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  closeRow->addWidget(closeButton);
  right->addLayout(closeRow);
  auto* layout = new QHBoxLayout(this);
  // The list takes all extra width; the right column keeps its natural width.
  layout->addWidget(userList, 1);
  layout->addLayout(right);

  // A click (or Enter) on a row shows its user; the list already holds the
  // row's selection when the click arrives.
  connect(userList, &QAbstractItemView::clicked, this, [this] { dialog.OnShowUser(); });
  // Activation, as by Enter on a row, shows the user the same way a click does.
  connect(userList, &QAbstractItemView::activated, this, [this] { dialog.OnShowUser(); });
  // The callback captures `this`; it returns false when the dialog is cancelled, leaving `path` as
  // it was.
  dialog.choosePhotoFile = [this](const std::vector<FileTypeFilter>& filters, std::u16string& path) {
    return ChoosePhotoFile(filters, path);
  };
}

// Clearing the callback means the logic can no longer call into a destroyed view.
AllEmpManageDlgView::~AllEmpManageDlgView() { dialog.choosePhotoFile = nullptr; }

// Runs on the UI thread like every action of this window.
bool AllEmpManageDlgView::ChoosePhotoFile(const std::vector<FileTypeFilter>& filters, std::u16string& path) {
  // The dialog opens with the `openPhoto` text as its title, no starting folder and the filters
  // the logic passed in.
  const QString chosen = QFileDialog::getOpenFileName(this, ToQString(dialog.texts.openPhoto), QString(),
                                                      QtFileDialogFilter(filters));
  // A cancelled dialog returns an empty string, which counts as no choice.
  if (chosen.isEmpty()) return false;
  path = FromQString(chosen);
  return true;
}

void AllEmpManageDlgView::DataToControls() {
  const AllEmpManageTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  formGroup->setTitle(ToQString(t.formGroup));
  photoGroup->setTitle(ToQString(t.photoGroup));
  fieldLabels.Restart();
  fieldLabels.Bind(userIdLabel, userIdEdit, ToQString(t.userId));
  fieldLabels.Bind(nameLabel, nameEdit, ToQString(t.name));
  // The list has no label, so it takes the window caption as its accessible name.
  userList->setAccessibleName(ToQString(t.caption));
  photo->setAccessibleName(ToQString(t.photoGroup));
  registerButton->setText(ToQString(t.registerUser));
  deleteButton->setText(ToQString(t.deleteUsers));
  openButton->setText(ToQString(t.openPhoto));
  deletePhotoButton->setText(ToQString(t.deletePhoto));
  closeButton->setText(ToQString(t.close));
  userIdEdit->setText(ToQString(dialog.userIdText));
  nameEdit->setText(ToQString(dialog.nameText));
  // The photo widget draws from `dialog.photo`, so it is repainted to show that data's current
  // state.
  photo->update();
}

// Only the two edits go back; the photo and the list selection are not copied here.
void AllEmpManageDlgView::ControlsToData() {
  dialog.userIdText = FromQString(userIdEdit->text());
  dialog.nameText = FromQString(nameEdit->text());
}
