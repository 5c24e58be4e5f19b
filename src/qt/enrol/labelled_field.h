#pragma once
// A field and its label: the label names the field for screen readers
// (buddy and accessible name) and its first letter is the Alt key to it.
#include <QGridLayout>
#include <QLabel>
#include <QWidget>
#include <initializer_list>
#include <string>
#include <utility>

#include "qt/qt_text.h"

inline void ShowFieldLabel(QLabel* label, QWidget* field, const std::u16string& text) {
  QString shown = ToQString(text);
  label->setText(QStringLiteral("&") + shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
  label->setBuddy(field);
  field->setAccessibleName(ToQString(text));
}

// One row per pair: the label left, its field right. `parent` may be null
// for a layout that goes inside another.
inline QGridLayout* LabelledRows(std::initializer_list<std::pair<QLabel*, QWidget*>> rows,
                                 QWidget* parent = nullptr) {
  auto* grid = new QGridLayout(parent);
  int row = 0;
  for (const auto& [label, field] : rows) {
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row++, 1);
  }
  return grid;
}
