#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

// iconv descriptors are not thread-safe; one lock for all conversions keeps
// them cheap to reuse and conversions are short.
std::mutex codecLock;

struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

// Converts `in` (bytes of `from`) to `to`; an input unit that cannot be
// converted is replaced by `replacement` and skipped (`unitSize` bytes, or a
// whole surrogate pair for UTF-16).
std::string Convert(Converter& conv, const char* in, size_t inLength, size_t unitSize,
                    std::string_view replacement, bool utf16Input) {
  std::string out;
  if (conv.cd == reinterpret_cast<iconv_t>(-1)) return out;
  iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> chunk(256);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLength;
  while (srcLeft > 0) {
    char* dst = chunk.data();
    size_t dstLeft = chunk.size();
    size_t r = iconv(conv.cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk.data(), chunk.size() - dstLeft);
    if (r != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace one unit and go on.
    size_t skip = unitSize;
    if (utf16Input && srcLeft >= 4) {
      auto unitAt = [&](size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(src[at]) |
                                     (static_cast<unsigned char>(src[at + 1]) << 8));
      };
      // Only a whole pair goes as one; a lone high surrogate must not take
      // the character behind it along.
      unsigned high = unitAt(0), low = unitAt(2);
      if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) skip = 4;
    }
    if (skip > srcLeft) skip = srcLeft;
    src += skip;
    srcLeft -= skip;
    out.append(replacement);
    iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::u16string BytesToU16(const std::string& bytes) {
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string U16ToBytes(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

}  // namespace

std::string ToAnsi(std::u16string_view text) {
  std::lock_guard<std::mutex> guard(codecLock);
  static Converter conv("CP1252", "UTF-16LE");
  std::string bytes = U16ToBytes(text);
  return Convert(conv, bytes.data(), bytes.size(), 2, "?", true);
}

std::u16string FromAnsi(std::string_view bytes) {
  std::lock_guard<std::mutex> guard(codecLock);
  static Converter conv("UTF-16LE", "CP1252");
  // The five undefined CP1252 bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to '?'.
  return BytesToU16(Convert(conv, bytes.data(), bytes.size(), 1, std::string("?\0", 2), false));
}

std::string ToUtf8(std::u16string_view text) {
  std::lock_guard<std::mutex> guard(codecLock);
  static Converter conv("UTF-8", "UTF-16LE");
  std::string bytes = U16ToBytes(text);
  return Convert(conv, bytes.data(), bytes.size(), 2, "?", true);
}

std::u16string FromUtf8(std::string_view text) {
  std::lock_guard<std::mutex> guard(codecLock);
  static Converter conv("UTF-16LE", "UTF-8");
  return BytesToU16(Convert(conv, text.data(), text.size(), 1, std::string("?\0", 2), false));
}

bool FitsAnsi(std::u16string_view text) { return FromAnsi(ToAnsi(text)) == text; }

bool IsUtf8(std::string_view bytes) { return ToUtf8(FromUtf8(bytes)) == bytes; }
