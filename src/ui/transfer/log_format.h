#pragma once
// Fills a log or message text from the string table: %u, %d and %s take the
// arguments in turn, %n$u (and %n$d, %n$s) the n-th one, so a translation may
// reorder them. Arguments arrive as text already.
#include <initializer_list>
#include <string>

std::u16string FormatText(const std::u16string& pattern, std::initializer_list<std::u16string> arguments);
