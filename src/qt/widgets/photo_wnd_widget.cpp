/*
 * Paints a CPhotoWnd panel: its picture stretched over the whole widget when there is one,
 * otherwise a white box with a black border.
 */
#include "qt/widgets/photo_wnd_widget.h"

#include <QPainter>

#include "platform/picture_image.h"

PhotoWndWidget::PhotoWndWidget(CPhotoWnd& panelRef, QWidget* parent) : QWidget(parent), panel(panelRef) {
  setObjectName("photo");
}

// A 120 by 150 portrait size, used by layouts as the preferred size.
QSize PhotoWndWidget::sizeHint() const { return {120, 150}; }

void PhotoWndWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (panel.HasPicture()) {
    // Stretched over the whole panel; a picture that did not decode leaves it blank.
    const QImage& image = PictureImage(panel.Picture());
    if (!image.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(rect(), image);
    }
    // Also returns when the image is null, so a failed decode leaves the area unpainted rather
    // than framed.
    return;
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // Shrunk by one pixel so the pen's right and bottom edges fall inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
