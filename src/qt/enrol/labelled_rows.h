#pragma once
// Labels left, their fields right, one row each.
#include <QGridLayout>
#include <QLabel>
#include <QWidget>
#include <initializer_list>
#include <utility>

// `parent` may be null for a layout that goes inside another.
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
