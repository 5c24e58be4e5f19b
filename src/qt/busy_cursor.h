#pragma once
// The busy cursor of a window whose worker talks to a reader: the window stays
// live, the cursor says that work is going on.
#include <QWidget>

inline void ShowBusyCursor(QWidget* window, bool busy) {
  if (busy)
    window->setCursor(Qt::BusyCursor);
  else
    window->unsetCursor();
}
