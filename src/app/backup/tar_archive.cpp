/*
 * Builds and parses ustar tar images held in memory. WriteTarArchive emits, for each member, a
 * 512-byte header with mode 0600, uid and gid 0 and the given modification time. Each header is
 * followed by the contents, zero-padded to a whole block, and the image ends with two zero blocks.
 * ReadTarArchive walks the headers in turn, checking the checksum, the magic, the regular-file
 * type and the octal size. It stops at the first all-zero block. Padded, HeaderSum and ParseOctal
 * serve both directions.
 */
#include "app/backup/tar_archive.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t BLOCK = 512;
constexpr size_t NAME_OFFSET = 0, NAME_SIZE = 100;
constexpr size_t MODE_OFFSET = 100, UID_OFFSET = 108, GID_OFFSET = 116;
constexpr size_t SIZE_OFFSET = 124, SIZE_SIZE = 12;
constexpr size_t MTIME_OFFSET = 136;
constexpr size_t CHECKSUM_OFFSET = 148, CHECKSUM_SIZE = 8;
constexpr size_t TYPE_OFFSET = 156;
constexpr size_t MAGIC_OFFSET = 257;
constexpr char MAGIC[] = "ustar";  // with its NUL, then version "00"

// Rounds up to a whole number of blocks: 700 gives (700+511)/512*512 = 1024, 512 stays 512 and 0
// stays 0.
size_t Padded(size_t size) { return (size + BLOCK - 1) / BLOCK * BLOCK; }

// Zero-padded octal: with width 8, the value 0600 is written as "0000600" followed by a NUL.
void PutOctal(char* field, size_t width, uint64_t value) {
  // width - 1 digits and a NUL, as tar writes them.
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

// Counts the eight checksum bytes as spaces whatever they hold, so the sum is the same before and
// after the checksum is written. An all-zero header sums to 8*32 = 256.
unsigned HeaderSum(const char* header) {
  unsigned sum = 0;
  for (size_t i = 0; i < BLOCK; ++i) {
    const bool inChecksum = i >= CHECKSUM_OFFSET && i < CHECKSUM_OFFSET + CHECKSUM_SIZE;
    sum += inChecksum ? ' ' : static_cast<unsigned char>(header[i]);
  }
  return sum;
}

// Octal digits, optionally padded with spaces or ended by NUL/space.
bool ParseOctal(const char* field, size_t width, uint64_t& value) {
  // Accepts, for example, "0000600 " as 384. It refuses a field of only spaces or NULs, and a
  // character other than space or NUL after the digits.
  value = 0;
  size_t i = 0;
  while (i < width && field[i] == ' ') ++i;
  size_t digits = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, ++digits) {
    // A value with any of its top four bits set would overflow 64 bits when multiplied by 8.
    if (value >> 60) return false;
    value = value * 8 + static_cast<uint64_t>(field[i] - '0');
  }
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return false;
  return digits > 0;
}

bool AllZero(const char* block) {
  for (size_t i = 0; i < BLOCK; ++i)
    if (block[i] != 0) return false;
  return true;
}

}  // namespace

std::string WriteTarArchive(const std::vector<TarMember>& members, int64_t modificationTime) {
  std::string image;
  for (const TarMember& member : members) {
    char header[BLOCK] = {};
    // The header starts zeroed, so at most 99 name bytes leave byte 99 as the NUL end.
    std::memcpy(header + NAME_OFFSET, member.name.data(), std::min(member.name.size(), NAME_SIZE - 1));
    PutOctal(header + MODE_OFFSET, 8, 0600);
    PutOctal(header + UID_OFFSET, 8, 0);
    PutOctal(header + GID_OFFSET, 8, 0);
    PutOctal(header + SIZE_OFFSET, SIZE_SIZE, member.bytes.size());
    PutOctal(header + MTIME_OFFSET, 12, static_cast<uint64_t>(modificationTime));
    header[TYPE_OFFSET] = '0';
    // sizeof MAGIC counts the NUL, so "ustar\0" fills bytes 257 to 262 and the version "00" goes
    // at 263.
    std::memcpy(header + MAGIC_OFFSET, MAGIC, sizeof MAGIC);
    std::memcpy(header + MAGIC_OFFSET + sizeof MAGIC, "00", 2);
    // Written last, after every other field is set. It is six octal digits and a NUL, and the next
    // line puts a space in the eighth byte.
    std::snprintf(header + CHECKSUM_OFFSET, CHECKSUM_SIZE, "%06o", HeaderSum(header));
    header[CHECKSUM_OFFSET + 7] = ' ';
    image.append(header, BLOCK);
    image += member.bytes;
    image.append(Padded(member.bytes.size()) - member.bytes.size(), '\0');
  }
  image.append(2 * BLOCK, '\0');
  return image;
}

// On failure, members keeps those read before the bad header.
bool ReadTarArchive(const std::string& image, std::vector<TarMember>& members, std::string& reason) {
  members.clear();
  size_t at = 0;
  while (true) {
    // at never passes image.size(), since it only advances past data already checked to be
    // present, so this subtraction cannot wrap.
    if (image.size() - at < BLOCK) {
      reason = "the archive ends early (no end-of-archive block)";
      return false;
    }
    const char* header = image.data() + at;
    // The first zero block ends the archive; the second, and anything after it, is not examined.
    if (AllZero(header)) return true;
    uint64_t stored = 0, size = 0;
    if (!ParseOctal(header + CHECKSUM_OFFSET, CHECKSUM_SIZE, stored) || stored != HeaderSum(header)) {
      reason = "a member header at byte " + std::to_string(at) + " is damaged";
      return false;
    }
    // Only the first five magic bytes are compared, so the version is not checked. Type NUL is
    // accepted beside '0' as a regular file.
    if (std::memcmp(header + MAGIC_OFFSET, MAGIC, 5) != 0 ||
        (header[TYPE_OFFSET] != '0' && header[TYPE_OFFSET] != '\0') ||
        !ParseOctal(header + SIZE_OFFSET, SIZE_SIZE, size)) {
      reason = "the member at byte " + std::to_string(at) + " is not a plain file";
      return false;
    }
    TarMember member;
    // strnlen stops at 100, so a name filling the whole field without a NUL is still read.
    member.name.assign(header + NAME_OFFSET, strnlen(header + NAME_OFFSET, NAME_SIZE));
    at += BLOCK;
    // Both the contents and their padding must lie inside the image. For example, a size of 700
    // with 1000 bytes left fails because 1024 > 1000.
    if (size > image.size() - at || Padded(size) > image.size() - at) {
      reason = "the archive ends inside " + member.name;
      return false;
    }
    member.bytes = image.substr(at, size);
    at += Padded(size);
    members.push_back(std::move(member));
  }
}
