#pragma once
// The photo panel on screen: paints its CPhotoWnd. The owning view calls
// update() whenever the panel's logic may have changed.
#include <QWidget>

#include "ui/widgets/photo_wnd.h"

class PhotoWndWidget : public QWidget {
 public:
  // The panel must outlive the widget.
  PhotoWndWidget(CPhotoWnd& panel, QWidget* parent);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CPhotoWnd& panel;
};
