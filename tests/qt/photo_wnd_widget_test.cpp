/*
 * Checks how PhotoWndWidget paints the CPhotoWnd it is built over, by grabbing the 100 by 80
 * widget into an image and reading single pixels. An empty panel shows a black-edged white box, a
 * decoded picture is stretched over the whole area, and Clear brings the box back.
 */
#include "qt/widgets/photo_wnd_widget.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <vector>

#include "support/picture_files.h"

namespace {

class PhotoWndWidgetTest : public testing::Test {
 protected:
  // The fixed 100 by 80 size makes the corner pixels (99, 79) used by the checks predictable.
  PhotoWndWidgetTest() : widget(panel, nullptr) { widget.resize(100, 80); }
  // grab renders the widget each time it is called, so a read made right after a change to the
  // panel sees the new drawing.
  QColor At(int x, int y) { return widget.grab().toImage().pixelColor(x, y); }

  // Declared before the widget, so the panel is built first and destroyed after the widget that
  // draws it.
  CPhotoWnd panel;
  PhotoWndWidget widget;
};

TEST_F(PhotoWndWidgetTest, AnEmptyPanelIsAFramedBox) {
  EXPECT_EQ(At(0, 0), QColor(Qt::black));
  EXPECT_EQ(At(99, 79), QColor(Qt::black));
  EXPECT_EQ(At(50, 40), QColor(Qt::white));
}

// The picture fills the whole panel, stretched in both directions.
TEST_F(PhotoWndWidgetTest, APictureIsStretchedOverThePanel) {
  // A 4 by 2 source stretched to 100 by 80 gives each source pixel a 25 by 40 block, so (1, 1) and
  // (98, 78) fall well inside the first and last blocks.
  std::vector<uint8_t> png = EncodedImage(QuadrantImage(4, 2), "PNG");
  panel.ShowStoredPhoto(png.data(), png.size());
  EXPECT_EQ(At(1, 1), QColor(Qt::red));
  EXPECT_EQ(At(98, 1), QColor(Qt::green));
  EXPECT_EQ(At(1, 78), QColor(Qt::blue));
  EXPECT_EQ(At(98, 78), QColor(Qt::yellow));

  panel.Clear();
  EXPECT_EQ(At(50, 40), QColor(Qt::white)) << "cleared: the box again";
}

// Bytes that are not a picture: nothing is drawn, not even the frame.
TEST_F(PhotoWndWidgetTest, AnUndecodablePictureDrawsNothing) {
  const std::vector<uint8_t> garbage(64, 0xEE);
  panel.ShowStoredPhoto(garbage.data(), garbage.size());
  const QImage shown = widget.grab().toImage();
  // Neither the corner nor the centre is black, and both match, so no frame and no box were
  // painted.
  EXPECT_NE(shown.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(0, 0), shown.pixelColor(50, 40));
  EXPECT_NE(shown.pixelColor(50, 40), QColor(Qt::black));
}

}  // namespace
