#include "platform/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <new>

#include "platform/picture_image.h"

namespace {

// The format comes from the content, never from a file's name, and the pixel
// buffer is checked against the limit before it is allocated.
QImage Decode(QImageReader& reader) {
  reader.setDecideFormatFromContent(true);
  reader.setAllocationLimit(PICTURE_ALLOCATION_LIMIT_MB);
  try {
    return reader.read();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

CPicture::CPicture() : image(std::make_unique<Image>()) {}

CPicture::~CPicture() = default;

bool CPicture::LoadFromFile(const std::u16string& path) {
  Release();
  // Opening a named pipe would wait for a writer; only regular files are read.
  const QString name = QString::fromStdU16String(path);
  if (!QFileInfo(name).isFile()) return false;
  QImageReader reader(name);
  image->image = Decode(reader);
  return !Empty();
}

bool CPicture::LoadFromMemory(const uint8_t* bytes, size_t length) {
  Release();
  if (!bytes || length == 0) return false;
  // Decoded in place: the caller's bytes outlive the read.
  QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  image->image = Decode(reader);
  return !Empty();
}

void CPicture::Release() { image->image = QImage(); }

bool CPicture::Empty() const { return image->image.isNull(); }

int CPicture::Width() const { return image->image.width(); }

int CPicture::Height() const { return image->image.height(); }

bool CPicture::SaveAsJpeg(int quality, std::vector<uint8_t>& jpeg) const {
  jpeg.clear();
  if (Empty()) return false;
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  // Sequential, unoptimised Huffman tables: a baseline JPEG any decoder reads.
  writer.setProgressiveScanWrite(false);
  writer.setOptimizedWrite(false);
  try {
    if (!writer.write(image->image)) return false;
    jpeg.assign(encoded.begin(), encoded.end());
  } catch (const std::bad_alloc&) {
    jpeg.clear();
    return false;
  }
  return !jpeg.empty();
}

const CPicture::Image& PictureImageOf(const CPicture& picture) { return *picture.image; }
