#pragma once
// The layout of the small prompt windows: label/field rows above a
// right-aligned OK/Cancel row. The view names its fields with FieldLabels.
#include <initializer_list>
#include <utility>

class QDialog;
class QLabel;
class QPushButton;
class QWidget;

void LayOutPrompt(QDialog* window, std::initializer_list<std::pair<QLabel*, QWidget*>> rows, QPushButton* ok,
                  QPushButton* cancel, int minimumWidth);
