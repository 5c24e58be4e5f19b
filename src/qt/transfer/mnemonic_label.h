#pragma once
// A field's label as its buddy, with an Alt mnemonic on its first letter,
// and the field named after it for screen readers.
#include <QLabel>
#include <QString>

inline void SetFieldLabel(QLabel* label, QWidget* field, const QString& text) {
  QString shown = text;
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  label->setText(QLatin1Char('&') + shown);
  label->setBuddy(field);
  field->setAccessibleName(text);
}
