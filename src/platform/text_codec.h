#pragma once
// Conversions between the UTF-16 texts of the logic and the byte encodings
// around it: the Windows-1252 "ANSI" code page of passwords and record files,
// and UTF-8 for Linux paths and the language modules.
#include <string>
#include <string_view>

// Unmappable characters become '?', as the Windows conversion does by default.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// True when the text survives the trip through the encoding unchanged, so
// storing it loses nothing.
bool FitsAnsi(std::u16string_view text);
bool IsUtf8(std::string_view bytes);
