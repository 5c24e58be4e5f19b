#pragma once
// The Upload/Download window: the source devices, the source's users and the
// target devices side by side, the progress bar and the log below, the two
// transfer buttons, the verify box and Close at the bottom. While a transfer runs the cursor
// is busy and only the button that started it (now Cancel) stays enabled.
#include "qt/field_labels.h"
#include "qt/qt_dialog_view.h"
#include "ui/transfer/up_download_dlg.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QtReportCtrlWidget;

class UpDownloadDlgView : public QtDialogView {
 public:
  UpDownloadDlgView(CUpDownloadDlg& logicRef, QWidget* parent);
  ~UpDownloadDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CUpDownloadDlg& dialog;
  FieldLabels labels;
  QLabel *uploadLabel, *userLabel, *downloadLabel;
  QtReportCtrlWidget *uploadList, *userList, *downloadList;
  QProgressBar* progress;
  QPlainTextEdit* logPane;
  QPushButton *fromDeviceToPc, *fromPcToDevice, *selectAll, *closeButton;
  QCheckBox* verifyAfterWrite;
};
