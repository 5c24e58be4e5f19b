/*
 * Arranges a prompt window: a two-column grid with one label/field pair per row, then a button row
 * pushed to the right. The grid and button row are stacked in a vertical layout owned by the
 * window.
 */
#include "qt/prompt_layout.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutPrompt(QDialog* window, std::initializer_list<std::pair<QLabel*, QWidget*>> rows, QPushButton* ok,
                  QPushButton* cancel, int minimumWidth) {
  auto* fields = new QGridLayout;
  int row = 0;
  for (const auto& [label, field] : rows) {
    fields->addWidget(label, row, 0);
    fields->addWidget(field, row, 1);
    ++row;
  }
  // Column 1 takes all spare width, so fields grow and labels keep their size.
  fields->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  ok->setDefault(true);
  auto* layout = new QVBoxLayout(window);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  window->setMinimumWidth(minimumWidth);
}
