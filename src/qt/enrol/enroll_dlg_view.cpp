/*
 * Shows a CEnrollDlg. EnrollImageWidget paints the dialog's newest display bitmap flipped upright;
 * EnrollDlgView lays out that image, the Up Image box, the enrolment buttons, Exit and a wrapping
 * result line. Each enrolment button passes its index as an EnrollButton to OnEnrollButton, and
 * the check box writes straight into dialog.upImage. DataToControls refreshes texts and enabled
 * states, moves focus once to a requested button and schedules a repaint of the image; the
 * destructor calls OnDestroy.
 */
#include "qt/enrol/enroll_dlg_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/busy_cursor.h"
#include "qt/qt_text.h"

namespace {
constexpr int RESULT_LINE_MIN_HEIGHT = 48;  // two lines of result
}  // namespace

// The size is fixed, so the layout never stretches or shrinks the drawing area.
EnrollImageWidget::EnrollImageWidget(const CEnrollDlg& dialogRef, QWidget* parent)
    : QWidget(parent), dialog(dialogRef) {
  // The destination reaches two pixels past the area's right and bottom edges.
  setFixedSize(IMAGE_DRAW_OFFSET + IMAGE_DRAW_WIDTH, IMAGE_DRAW_OFFSET + IMAGE_DRAW_HEIGHT);
}

void EnrollImageWidget::paintEvent(QPaintEvent* /*event*/) {
  // The local shared_ptr holds its own reference, so the bytes stay alive until painting ends even
  // if the dialog's pointer is replaced meanwhile.
  std::shared_ptr<const DisplayBitmap> bitmap = dialog.displayBitmap;
  // Before the first image only the widget's background shows.
  if (!dialog.imageReady || !bitmap) return;
  // This QImage wraps the bitmap's bytes without copying them, using DISPLAY_ROW_BYTES as the row
  // stride; the rows are stored bottom first, so the vertical mirror below makes the picture
  // upright.
  const QImage bottomUp(bitmap->bytes.data(), DISPLAY_WIDTH, DISPLAY_HEIGHT,
                        static_cast<qsizetype>(DISPLAY_ROW_BYTES), QImage::Format_BGR888);
  QPainter painter(this);
  // A plain copy: the two filler columns are squeezed in, no smoothing.
  painter.drawImage(QRect(IMAGE_DRAW_OFFSET, IMAGE_DRAW_OFFSET, IMAGE_DRAW_WIDTH, IMAGE_DRAW_HEIGHT),
                    bottomUp.mirrored(false, true));
}

EnrollDlgView::EnrollDlgView(CEnrollDlg& logicRef, QWidget* parent)
    : QtDialogView(logicRef, parent), dialog(logicRef) {
  imageGroup = new QGroupBox(this);
  image = new EnrollImageWidget(dialog, imageGroup);
  image->setObjectName(QStringLiteral("fingerprintImage"));
  (new QVBoxLayout(imageGroup))->addWidget(image);

  upImage = new QCheckBox(this);
  upImage->setObjectName(QStringLiteral("upImage"));
  // The operator's tick counts at once, whatever the window shows next.
  connect(upImage, &QCheckBox::toggled, this, [this](bool ticked) { dialog.upImage = ticked; });

  auto* buttonColumn = new QVBoxLayout;
  buttonColumn->addWidget(upImage);
  // The order of these names matches the EnrollButton values that the index is cast to below.
  const char* names[ENROLL_BUTTON_COUNT] = {"cardEnroll", "fp0Enroll", "fp1Enroll"};
  for (int button = 0; button < ENROLL_BUTTON_COUNT; ++button) {
    enrollButtons[button] = new QPushButton(this);
    enrollButtons[button]->setObjectName(QString::fromLatin1(names[button]));
    enrollButtons[button]->setAutoDefault(false);
    connect(enrollButtons[button], &QPushButton::clicked, this,
            [this, button] { dialog.OnEnrollButton(static_cast<EnrollButton>(button)); });
    buttonColumn->addWidget(enrollButtons[button]);
  }
  // The stretch puts Exit at the bottom of the button column, apart from the enrolment buttons.
  buttonColumn->addStretch(1);
  exit = new QPushButton(this);
  exit->setObjectName(QStringLiteral("exit"));
  exit->setAutoDefault(false);
  connect(exit, &QPushButton::clicked, this, [this] { dialog.OnExit(); });
  buttonColumn->addWidget(exit);

  resultLine = new QLabel(this);
  resultLine->setObjectName(QStringLiteral("resultLine"));
  resultLine->setAlignment(Qt::AlignCenter);
  // Plain text keeps the result's characters from being read as markup; word wrap and the minimum
  // height leave room for two lines.
  resultLine->setTextFormat(Qt::PlainText);
  resultLine->setWordWrap(true);
  resultLine->setFrameShape(QFrame::StyledPanel);
  resultLine->setMinimumHeight(RESULT_LINE_MIN_HEIGHT);

  auto* top = new QHBoxLayout;
  top->addWidget(imageGroup);
  top->addLayout(buttonColumn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(resultLine);
  // The window takes its layout's size hint and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

EnrollDlgView::~EnrollDlgView() { dialog.OnDestroy(); }

void EnrollDlgView::DataToControls() {
  const EnrollTexts& t = dialog.texts;
  setWindowTitle(ToQString(t.caption));
  image->setAccessibleName(ToQString(t.fingerprintImage));
  resultLine->setAccessibleName(ToQString(t.result));
  {
    // Blocking toggled keeps this refresh from being taken as the operator's tick.
    const QSignalBlocker quiet(upImage);
    upImage->setText(ToQString(t.upImage));
    upImage->setChecked(dialog.upImage);
  }
  upImage->setEnabled(dialog.upImageEnabled);
  for (int button = 0; button < ENROLL_BUTTON_COUNT; ++button) {
    enrollButtons[button]->setText(ToQString(dialog.buttonText[button]));
    enrollButtons[button]->setEnabled(dialog.buttonEnabled[button]);
  }
  exit->setText(ToQString(t.exit));
  exit->setEnabled(dialog.exitEnabled);
  // Each CRLF becomes a single newline so the label breaks the line once.
  resultLine->setText(ToQString(dialog.resultText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  // focusButton is a one-shot request: it is reset to -1 after use so later refreshes do not pull
  // focus back; values out of range are ignored.
  if (dialog.focusButton >= 0 && dialog.focusButton < ENROLL_BUTTON_COUNT) {
    enrollButtons[dialog.focusButton]->setFocus();
    dialog.focusButton = -1;
  }
  ShowBusyCursor(this, !dialog.controlsEnabled);
  // update only schedules a repaint, which then reads the dialog's current bitmap.
  image->update();
}

void EnrollDlgView::ControlsToData() { dialog.upImage = upImage->isChecked(); }
