#pragma once
// The size and position of the larger windows, kept between runs in a small
// Qt settings file of its own beside the settings file (whose layout is
// fixed and holds nothing else).
#include <QString>

class QWidget;

QString WindowPlacementPath();  // ConfigDirectory() + "WindowPlacement.ini"

// Gives `window` the geometry saved under `name`; false when none was saved
// (or it no longer fits a screen), leaving the window as it is.
bool RestoreWindowPlacement(QWidget* window, const QString& name);
void SaveWindowPlacement(const QWidget* window, const QString& name);
