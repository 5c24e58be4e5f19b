/*
 * Builds the main window for CVeyraControlDlg: a menu bar with File (Setting, Exit) and About, a
 * four-column device table, and a column of six buttons, each wired to a dialog handler.
 * DataToControls refreshes texts, enabled states, headers and rows, and FitColumns sets the
 * table's minimum width from the header and content size hints. The window's placement is restored
 * under "MainWindow" on construction and saved under the same key on destruction.
 */
#include "qt/main_window_view.h"

#include <QAction>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/veyra_control_dlg.h"
#include "qt/busy_cursor.h"
#include "qt/field_labels.h"
#include "qt/qt_text.h"
#include "qt/window_placement.h"

namespace {
// Columns before NAME_COLUMN size to their contents; NAME_COLUMN and the columns after it share
// the remaining width.
constexpr int COLUMN_COUNT = 4;
constexpr int NAME_COLUMN = 2;
}  // namespace

MainWindowView::MainWindowView(CVeyraControlDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef) {
  auto* outer = new QVBoxLayout(this);
  menuBar = new QMenuBar(this);
  fileMenu = menuBar->addMenu(QString());
  settingAction = fileMenu->addAction(QString());
  exitAction = fileMenu->addAction(QString());
  aboutAction = menuBar->addAction(QString());
  outer->setMenuBar(menuBar);

  auto* body = new QHBoxLayout;
  listGroup = new QGroupBox(this);
  auto* groupLayout = new QVBoxLayout(listGroup);
  // Rows start at zero and are added by DataToControls; whole rows are selected one at a time and
  // cells cannot be edited.
  deviceList = new QTableWidget(0, 4, listGroup);
  deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
  deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
  deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  deviceList->setShowGrid(true);
  deviceList->verticalHeader()->hide();
  // "No" and the id as wide as they need; name and state share the rest.
  QHeaderView* header = deviceList->horizontalHeader();
  for (int c = 0; c < COLUMN_COUNT; ++c)
    header->setSectionResizeMode(c, c < NAME_COLUMN ? QHeaderView::ResizeToContents : QHeaderView::Stretch);
  groupLayout->addWidget(deviceList);
  body->addWidget(listGroup, 1);

  auto* buttons = new QVBoxLayout;
  allEmployeeButton = new QPushButton(this);
  deviceManageButton = new QPushButton(this);
  employeeManageButton = new QPushButton(this);
  upDownloadButton = new QPushButton(this);
  scanButton = new QPushButton(this);
  exitButton = new QPushButton(this);
  for (QPushButton* b : {allEmployeeButton, deviceManageButton, employeeManageButton, upDownloadButton,
                         scanButton, exitButton}) {
    b->setAutoDefault(false);
    // Every button gets the same minimum width, so the column stays even whatever the texts.
    b->setMinimumWidth(170);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  body->addLayout(buttons);
  outer->addLayout(body);
  // This size applies when RestoreWindowPlacement does not change it.
  resize(720, 380);
  RestoreWindowPlacement(this, QStringLiteral("MainWindow"));

  connect(allEmployeeButton, &QPushButton::clicked, this, [this] { dialog.OnAllEmployeeManage(); });
  connect(deviceManageButton, &QPushButton::clicked, this, [this] { dialog.OnDeviceManage(); });
  connect(employeeManageButton, &QPushButton::clicked, this, [this] { dialog.OnEmployeeManage(); });
  connect(upDownloadButton, &QPushButton::clicked, this, [this] { dialog.OnUpDownload(); });
  connect(scanButton, &QPushButton::clicked, this, [this] { dialog.OnScanButton(); });
  connect(exitButton, &QPushButton::clicked, this, [this] { dialog.OnExit(); });
  connect(settingAction, &QAction::triggered, this, [this] { dialog.OnSetting(); });
  connect(exitAction, &QAction::triggered, this, [this] { dialog.OnExit(); });
  connect(aboutAction, &QAction::triggered, this, [this] { dialog.OnAbout(); });
}

MainWindowView::~MainWindowView() { SaveWindowPlacement(this, QStringLiteral("MainWindow")); }

// Example: header hints of 150 and 200 for columns 2 and 3 give shared 200 and width 400; columns
// 0 and 1 at 40 and 80 bring it to 520, then both frame edges and the scroll bar width are added.
void MainWindowView::FitColumns() {
  // The two shared columns get equal parts: each must fit the wider header
  // (German "RS485-Verbindungsstatus"), so nothing is clipped at the minimum.
  QHeaderView* header = deviceList->horizontalHeader();
  int shared = 0;
  for (int c = NAME_COLUMN; c < COLUMN_COUNT; ++c) shared = std::max(shared, header->sectionSizeHint(c));
  int width = (COLUMN_COUNT - NAME_COLUMN) * shared;
  // The cast reaches sizeHintForColumn, which QTableView makes protected but QAbstractItemView has
  // public.
  for (int c = 0; c < NAME_COLUMN; ++c) width += std::max(header->sectionSizeHint(c), static_cast<QAbstractItemView*>(deviceList)->sizeHintForColumn(c));
  // Scroll bar room is reserved so the stretched columns keep their width when the vertical scroll
  // bar appears.
  deviceList->setMinimumWidth(width + 2 * deviceList->frameWidth() + deviceList->verticalScrollBar()->sizeHint().width());
}

void MainWindowView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  fileMenu->setTitle(ToQString(dialog.menuFile));
  settingAction->setText(ToQString(dialog.menuSetting));
  exitAction->setText(ToQString(dialog.menuExit));
  aboutAction->setText(ToQString(dialog.aboutItem));
  // An empty About text hides the item instead of showing a blank menu entry.
  aboutAction->setVisible(!dialog.aboutItem.empty());
  settingAction->setEnabled(dialog.settingEnabled);
  listGroup->setTitle(ToQString(dialog.groupText));
  allEmployeeButton->setText(ToQString(dialog.allEmployeeText));
  deviceManageButton->setText(ToQString(dialog.deviceManageText));
  employeeManageButton->setText(ToQString(dialog.employeeManageText));
  upDownloadButton->setText(ToQString(dialog.upDownloadText));
  scanButton->setText(ToQString(dialog.scanText));
  exitButton->setText(ToQString(dialog.exitText));
  for (QPushButton* b : {allEmployeeButton, deviceManageButton, employeeManageButton, upDownloadButton, exitButton})
    b->setEnabled(dialog.buttonsEnabled);
  // Scan stays usable when either flag is set, even while the other buttons are disabled.
  scanButton->setEnabled(dialog.buttonsEnabled || dialog.scanButtonEnabled);

  QStringList headers;
  for (const auto& h : dialog.columnHeaders) headers << ToQString(h);
  deviceList->setHorizontalHeaderLabels(headers);
  deviceList->setAccessibleName(AccessibleLabelName(ToQString(dialog.groupText)));
  // This runs after the new header labels are set, because FitColumns measures them.
  FitColumns();
  ShowBusyCursor(this, dialog.Scanning());
  // setRowCount drops rows beyond the new count and keeps existing items, which are reused below.
  deviceList->setRowCount(static_cast<int>(dialog.rows.size()));
  for (int r = 0; r < static_cast<int>(dialog.rows.size()); ++r) {
    const DeviceListRow& row = dialog.rows[r];
    const std::u16string* cells[] = {&row.number, &row.deviceId, &row.name, &row.linkState};
    for (int c = 0; c < 4; ++c) {
      QTableWidgetItem* item = deviceList->item(r, c);
      // Only missing cells get a new item, centred; existing items keep their alignment and only
      // their text changes.
      if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        deviceList->setItem(r, c, item);
      }
      item->setText(ToQString(*cells[c]));
    }
  }
}
