#pragma once
// The decoded QImage behind a CPicture, for the views that draw it. Only the
// Qt layer and the imaging service itself include this.
#include <QImage>

#include "platform/picture.h"

struct CPicture::Image {
  QImage image;
};

const CPicture::Image& PictureImageOf(const CPicture& picture);

inline const QImage& PictureImage(const CPicture& picture) { return PictureImageOf(picture).image; }
