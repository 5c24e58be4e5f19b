/*
 * Builds the User Selection window for a CSelectUserDlg: the found users on the left; on the right
 * the shared user fields panel, a search group with User ID from and to fields and a name
 * condition, then Select and Cancel. Search, Select, Cancel and a double click on the list each
 * call a dialog handler. DataToControls writes texts and the three search values into the widgets,
 * and ControlsToData reads them back together with the user fields.
 */
#include "qt/enrol/select_user_dlg_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/enrol/labelled_rows.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"

namespace {

constexpr int LIST_MINIMUM_WIDTH = 320;

// A line edit owned by `parent`, named for lookup by object name.
QLineEdit* NewField(QWidget* parent, const char* objectName) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::fromLatin1(objectName));
  return field;
}

}  // namespace

// userFields is built in the initializer list because its widgets need this window as parent and
// the dialog's photo panel as their source.
SelectUserDlgView::SelectUserDlgView(CSelectUserDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef), userFields(this, logicRef.photo) {
  userList = new QtReportCtrlWidget(dialog.userList, this);
  userList->setObjectName(QStringLiteral("userList"));
  userList->setMinimumWidth(LIST_MINIMUM_WIDTH);

  searchGroup = new QGroupBox(this);
  userIdGroup = new QGroupBox(searchGroup);
  fromLabel = new QLabel(userIdGroup);
  from = NewField(userIdGroup, "from");
  toLabel = new QLabel(userIdGroup);
  to = NewField(userIdGroup, "to");
  // With userIdGroup as parent the grid becomes the group's layout, so the returned pointer need
  // not be kept.
  LabelledRows({{fromLabel, from}, {toLabel, to}}, userIdGroup);
  nameGroup = new QGroupBox(searchGroup);
  conditionLabel = new QLabel(nameGroup);
  condition = NewField(nameGroup, "nameCondition");
  auto* nameRow = new QHBoxLayout(nameGroup);
  nameRow->addWidget(conditionLabel);
  nameRow->addWidget(condition, 1);
  search = new QPushButton(searchGroup);
  search->setObjectName(QStringLiteral("search"));
  search->setAutoDefault(false);
  auto* searchLayout = new QVBoxLayout(searchGroup);
  searchLayout->addWidget(userIdGroup);
  searchLayout->addWidget(nameGroup);
  // Search sits at the right edge of its group without being stretched.
  searchLayout->addWidget(search, 0, Qt::AlignRight);

  select = new QPushButton(this);
  select->setObjectName(QStringLiteral("select"));
  select->setDefault(true);  // Enter chooses the selected user
  cancel = new QPushButton(this);
  cancel->setObjectName(QStringLiteral("cancel"));
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(select);
  buttons->addWidget(cancel);

  auto* side = new QVBoxLayout;
  side->addLayout(userFields.Layout());
  side->addWidget(searchGroup);
  side->addStretch(1);
  side->addLayout(buttons);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(userList, 1);
  layout->addLayout(side);

  connect(search, &QPushButton::clicked, this, [this] { dialog.OnSearch(); });
  connect(select, &QPushButton::clicked, this, [this] { dialog.OnSelect(); });
  connect(cancel, &QPushButton::clicked, this, [this] { dialog.OnCancel(); });
  // A double click on a row does what Select does; the dialog decides which user that is.
  connect(userList, &QAbstractItemView::doubleClicked, this, [this] { dialog.OnSelect(); });
}

void SelectUserDlgView::DataToControls() {
  const SelectUserTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  searchGroup->setTitle(ToQString(t.searchGroup));
  userIdGroup->setTitle(ToQString(t.userIdGroup));
  nameGroup->setTitle(ToQString(t.nameGroup));
  // After Restart the mnemonics go out in the order of these Bind calls: name, user ID, from, to,
  // then the name condition.
  fieldLabels.Restart();
  userFields.Show(fieldLabels, t.name, t.userId, dialog.nameText, dialog.userIdText);
  fieldLabels.Bind(fromLabel, from, ToQString(t.from));
  fieldLabels.Bind(toLabel, to, ToQString(t.to));
  fieldLabels.Bind(conditionLabel, condition, ToQString(t.userName));
  userList->setAccessibleName(ToQString(t.caption));
  search->setText(ToQString(t.search));
  select->setText(ToQString(t.select));
  cancel->setText(ToQString(t.cancel));

  // The search fields are overwritten from the dialog on each refresh, so text typed by the
  // operator survives only if ControlsToData has run first.
  from->setText(ToQString(dialog.fromText));
  to->setText(ToQString(dialog.toText));
  condition->setText(ToQString(dialog.nameCondition));
}

// Name and user ID come back from the disabled fields, so they return what DataToControls last
// wrote.
void SelectUserDlgView::ControlsToData() {
  dialog.nameText = userFields.Name();
  dialog.userIdText = userFields.UserId();
  dialog.fromText = FromQString(from->text());
  dialog.toText = FromQString(to->text());
  dialog.nameCondition = FromQString(condition->text());
}
