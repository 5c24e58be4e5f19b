#pragma once
// A field and its label: the label names the field for screen readers
// (buddy and accessible name) and its first letter is the Alt key to it.
#include <QLabel>
#include <QWidget>
#include <string>

#include "qt/qt_text.h"

inline void ShowFieldLabel(QLabel* label, QWidget* field, const std::u16string& text) {
  QString shown = ToQString(text);
  label->setText(QStringLiteral("&") + shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
  label->setBuddy(field);
  field->setAccessibleName(ToQString(text));
}
