/*
 * Builds the Upload/Download window's widgets over a CUpDownloadDlg and keeps the two in step. The
 * constructor creates and lays out the three lists, the progress bar, the log pane, the buttons
 * and the verify box. It forwards clicks, the verify toggle and upload-list selection changes to
 * the dialog logic. DataToControls copies the dialog's texts, flags and progress into the widgets;
 * ControlsToData copies the verify box back, and the destructor reports the view's end through
 * OnDestroy.
 */
#include "qt/transfer/up_download_dlg_view.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/edit_log_field.h"
#include "qt/field_labels.h"
#include "qt/qt_text.h"
#include "qt/report_ctrl_widget.h"

namespace {
// Each button is named and has auto-default turned off, so pressing Enter does not click a
// transfer button just because it has focus.
QPushButton* NewButton(QWidget* parent, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}
}  // namespace

UpDownloadDlgView::UpDownloadDlgView(CUpDownloadDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent),
      dialog(logicRef),
      uploadLabel(new QLabel(this)),
      userLabel(new QLabel(this)),
      downloadLabel(new QLabel(this)),
      uploadList(new QtReportCtrlWidget(logicRef.uploadList, this)),
      userList(new QtReportCtrlWidget(logicRef.userList, this)),
      downloadList(new QtReportCtrlWidget(logicRef.downloadList, this)),
      progress(new QProgressBar(this)),
      logPane(new QPlainTextEdit(this)),
      fromDeviceToPc(NewButton(this, "fromDeviceToPc")),
      fromPcToDevice(NewButton(this, "fromPcToDevice")),
      selectAll(NewButton(this, "selectAll")),
      closeButton(NewButton(this, "close")),
      verifyAfterWrite(new QCheckBox(this)) {
  uploadList->setObjectName(QStringLiteral("uploadList"));
  userList->setObjectName(QStringLiteral("userList"));
  downloadList->setObjectName(QStringLiteral("downloadList"));
  progress->setObjectName(QStringLiteral("progress"));
  logPane->setObjectName(QStringLiteral("log"));
  verifyAfterWrite->setObjectName(QStringLiteral("verifyAfterWrite"));
  // The bar uses the same scale as dialog.progressPosition, which DataToControls passes straight
  // to setValue; QProgressBar ignores a value outside this range.
  progress->setRange(PROGRESS_MIN, PROGRESS_MAX);
  // Ties the log pane to dialog.log; the returned pointer is not kept here.
  new QtEditLogField(logPane, dialog.log);

  auto* lists = new QGridLayout;
  lists->addWidget(uploadLabel, 0, 0);
  lists->addWidget(userLabel, 0, 1);
  lists->addWidget(downloadLabel, 0, 2);
  lists->addWidget(uploadList, 1, 0);
  lists->addWidget(userList, 1, 1);
  lists->addWidget(downloadList, 1, 2);
  // Only the middle column stretches, so extra width goes to the user list while the device lists
  // keep their 200-pixel minimum.
  lists->setColumnStretch(1, 1);
  uploadList->setMinimumWidth(200);
  userList->setMinimumWidth(540);
  downloadList->setMinimumWidth(200);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fromDeviceToPc);
  buttons->addWidget(fromPcToDevice);
  buttons->addWidget(verifyAfterWrite);
  buttons->addWidget(selectAll);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  // Extra height is split 3:2 between the lists and the log; the progress bar and the button row
  // keep their natural height.
  layout->addLayout(lists, 3);
  layout->addWidget(progress);
  layout->addWidget(logPane, 2);
  layout->addLayout(buttons);

  connect(fromDeviceToPc, &QPushButton::clicked, this, [this] { dialog.OnFromDeviceToPc(); });
  connect(fromPcToDevice, &QPushButton::clicked, this, [this] { dialog.OnFromPcToDevice(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { dialog.OnClose(); });
  // The toggle writes straight into the dialog; DataToControls blocks this signal while it sets
  // the box, so a refresh does not echo back through here.
  connect(verifyAfterWrite, &QCheckBox::toggled, this, [this](bool ticked) { dialog.verifyAfterWrite = ticked; });
  // After the list widget's own handler, so the list already holds the new selection.
  connect(uploadList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { dialog.OnUploadListClick(); });
}

// Lets the logic know its view is gone before the widgets are destroyed.
UpDownloadDlgView::~UpDownloadDlgView() { dialog.OnDestroy(); }

void UpDownloadDlgView::DataToControls() {
  const UpDownloadTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  // The labels are bound again on every refresh, so a changed text such as a new userGroupTitle
  // reaches the label and the list it names.
  labels.Restart();
  labels.Bind(uploadLabel, uploadList, ToQString(t.uploadDevice));
  labels.Bind(userLabel, userList, ToQString(dialog.userGroupTitle));
  labels.Bind(downloadLabel, downloadList, ToQString(t.downloadDevice));
  fromDeviceToPc->setText(ToQString(dialog.fromDeviceToPcText));
  fromPcToDevice->setText(ToQString(dialog.fromPcToDeviceText));
  selectAll->setText(ToQString(t.selectAll));
  selectAll->setVisible(dialog.selectAllVisible);
  closeButton->setText(ToQString(t.close));
  {
    // Blocks toggled only for this scope, so setChecked does not run the handler that writes
    // dialog.verifyAfterWrite.
    const QSignalBlocker quiet(verifyAfterWrite);
    verifyAfterWrite->setText(ToQString(t.verifyAfterWrite));
    verifyAfterWrite->setChecked(dialog.verifyAfterWrite);
  }
  progress->setValue(dialog.progressPosition);

  // Both transfer buttons are left out of this group and take their own flags, so the one that
  // started a transfer can stay enabled while everything here is disabled.
  for (QWidget* control : {static_cast<QWidget*>(uploadList), static_cast<QWidget*>(userList),
                           static_cast<QWidget*>(downloadList), static_cast<QWidget*>(closeButton),
                           static_cast<QWidget*>(verifyAfterWrite)})
    control->setEnabled(dialog.controlsEnabled);
  fromDeviceToPc->setEnabled(dialog.fromDeviceToPcEnabled);
  fromPcToDevice->setEnabled(dialog.fromPcToDeviceEnabled);
  // The cursor stays busy exactly while the dialog's worker runs.
  ShowBusyCursor(this, dialog.WorkerRunning());
}

// Only the verify box flows back here; every other choice reaches the dialog through the click and
// selection handlers.
void UpDownloadDlgView::ControlsToData() { dialog.verifyAfterWrite = verifyAfterWrite->isChecked(); }
