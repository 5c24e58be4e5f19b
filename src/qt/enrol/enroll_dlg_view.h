#pragma once
// The Enroll window: the fingerprint image on the left, the "Up Image" box
// and the enrolment buttons on the right, the result line below.
#include <QWidget>

#include "qt/qt_dialog_view.h"
#include "ui/enrol/enroll_dlg.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Draws the dialog's newest display bitmap upright into the image area;
// nothing before the first image.
class EnrollImageWidget : public QWidget {
 public:
  EnrollImageWidget(const CEnrollDlg& dialog, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const CEnrollDlg& dialog;
};

class EnrollDlgView : public QtDialogView {
 public:
  EnrollDlgView(CEnrollDlg& logicRef, QWidget* parent);
  // A worker that outlives the window must find no way back to it.
  ~EnrollDlgView() override;

  void DataToControls() override;
  void ControlsToData() override;

 private:
  CEnrollDlg& dialog;
  QGroupBox* imageGroup;
  EnrollImageWidget* image;
  QCheckBox* upImage;
  QPushButton* enrollButtons[ENROLL_BUTTON_COUNT];
  QPushButton* exit;
  QLabel* resultLine;
};
