#include "qt/main_window_view.h"

#include <QAction>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/veyra_control_dlg.h"
#include "qt/qt_text.h"

namespace {
constexpr int COLUMN_WIDTHS[] = {50, 90, 140, 155};
}

MainWindowView::MainWindowView(CVeyraControlDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef) {
  auto* outer = new QVBoxLayout(this);
  menuBar = new QMenuBar(this);
  fileMenu = menuBar->addMenu(QString());
  settingAction = fileMenu->addAction(QString());
  backUpAction = fileMenu->addAction(QString());
  restoreAction = fileMenu->addAction(QString());
  exitAction = fileMenu->addAction(QString());
  aboutAction = menuBar->addAction(QString());
  outer->setMenuBar(menuBar);

  auto* body = new QHBoxLayout;
  listGroup = new QGroupBox(this);
  auto* groupLayout = new QVBoxLayout(listGroup);
  deviceList = new QTableWidget(0, 4, listGroup);
  deviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
  deviceList->setSelectionMode(QAbstractItemView::SingleSelection);
  deviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  deviceList->setShowGrid(true);
  deviceList->verticalHeader()->hide();
  for (int c = 0; c < 4; ++c) deviceList->setColumnWidth(c, COLUMN_WIDTHS[c]);
  deviceList->setMinimumWidth(50 + 90 + 140 + 155 + 24);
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
    b->setMinimumWidth(170);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  body->addLayout(buttons);
  outer->addLayout(body);
  resize(720, 380);

  connect(allEmployeeButton, &QPushButton::clicked, this, [this] { dialog.OnAllEmployeeManage(); });
  connect(deviceManageButton, &QPushButton::clicked, this, [this] { dialog.OnDeviceManage(); });
  connect(employeeManageButton, &QPushButton::clicked, this, [this] { dialog.OnEmployeeManage(); });
  connect(upDownloadButton, &QPushButton::clicked, this, [this] { dialog.OnUpDownload(); });
  connect(scanButton, &QPushButton::clicked, this, [this] { dialog.OnScanButton(); });
  connect(exitButton, &QPushButton::clicked, this, [this] { dialog.OnExit(); });
  connect(settingAction, &QAction::triggered, this, [this] { dialog.OnSetting(); });
  chooseArchive = [this](bool save) {
    const QString filter = ToQString(dialog.backupFileFilter);
    if (save) return QFileDialog::getSaveFileName(this, backUpAction->text().remove('&'), QString(), filter);
    return QFileDialog::getOpenFileName(this, restoreAction->text().remove('&'), QString(), filter);
  };
  connect(backUpAction, &QAction::triggered, this,
          [this] { dialog.OnBackUp(FromQString(chooseArchive(true))); });
  connect(restoreAction, &QAction::triggered, this,
          [this] { dialog.OnRestore(FromQString(chooseArchive(false))); });
  connect(exitAction, &QAction::triggered, this, [this] { dialog.OnExit(); });
  connect(aboutAction, &QAction::triggered, this, [this] { dialog.OnAbout(); });
}

void MainWindowView::DataToControls() {
  setWindowTitle(ToQString(dialog.caption));
  fileMenu->setTitle(ToQString(dialog.menuFile));
  settingAction->setText(ToQString(dialog.menuSetting));
  backUpAction->setText(ToQString(dialog.menuBackUp));
  restoreAction->setText(ToQString(dialog.menuRestore));
  exitAction->setText(ToQString(dialog.menuExit));
  aboutAction->setText(ToQString(dialog.aboutItem));
  aboutAction->setVisible(!dialog.aboutItem.empty());
  settingAction->setEnabled(dialog.settingEnabled);
  backUpAction->setEnabled(dialog.settingEnabled);
  restoreAction->setEnabled(dialog.settingEnabled);
  listGroup->setTitle(ToQString(dialog.groupText));
  allEmployeeButton->setText(ToQString(dialog.allEmployeeText));
  deviceManageButton->setText(ToQString(dialog.deviceManageText));
  employeeManageButton->setText(ToQString(dialog.employeeManageText));
  upDownloadButton->setText(ToQString(dialog.upDownloadText));
  scanButton->setText(ToQString(dialog.scanText));
  exitButton->setText(ToQString(dialog.exitText));
  for (QPushButton* b : {allEmployeeButton, deviceManageButton, employeeManageButton, upDownloadButton, exitButton})
    b->setEnabled(dialog.buttonsEnabled);
  scanButton->setEnabled(dialog.buttonsEnabled || dialog.scanButtonEnabled);

  QStringList headers;
  for (const auto& h : dialog.columnHeaders) headers << ToQString(h);
  deviceList->setHorizontalHeaderLabels(headers);
  deviceList->setRowCount(static_cast<int>(dialog.rows.size()));
  for (int r = 0; r < static_cast<int>(dialog.rows.size()); ++r) {
    const DeviceListRow& row = dialog.rows[r];
    const std::u16string* cells[] = {&row.number, &row.deviceId, &row.name, &row.linkState};
    for (int c = 0; c < 4; ++c) {
      QTableWidgetItem* item = deviceList->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        deviceList->setItem(r, c, item);
      }
      item->setText(ToQString(*cells[c]));
    }
  }
}
