/*
 * Builds operator messages for the store's files. StoreText takes the loaded resource text for an
 * id, or the built-in English text when none is loaded, and replaces %1, %2 and so on, in turn,
 * with its arguments.
 */
#include "store/store_texts.h"

#include "platform/resource_strings.h"

namespace {

const char16_t* EnglishText(uint32_t id) {
  switch (id) {
    case IDS_STORE_FILE_REPAIRED:
      return u"%1 was damaged and has been repaired: %2 records kept, %3 damaged items dropped. The damaged "
             u"file "
             u"is kept as %4.";
    case IDS_STORE_FILE_REFUSED:
      return u"The record file %1 can not be used: %2. Move it away to start with an empty one.";
    case IDS_STORE_CANNOT_OPEN:
      return u"Can not open the record file %1: %2";
    case IDS_STORE_READ_ONLY:
      return u"The records in %1 can only be read: %2. Changes are refused until the folder is writable.";
  }
  // An unknown id gives an empty text, so StoreText has no mark to fill.
  return u"";
}

}  // namespace

std::u16string StoreText(uint32_t id, std::initializer_list<std::u16string> args) {
  std::u16string text = LoadResString(id);
  if (text.empty()) text = EnglishText(id);
  size_t n = 1;
  for (const std::u16string& arg : args) {
    const std::u16string mark = u"%" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
    // Only the first occurrence of each mark is replaced. An argument whose mark is missing from
    // the text is left out.
    if (size_t at = text.find(mark); at != std::u16string::npos) text.replace(at, mark.size(), arg);
  }
  return text;
}
