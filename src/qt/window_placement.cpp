/*
 * Saves and restores window geometry in an INI file, using one group per window name with a
 * geometry key that holds the bytes from saveGeometry.
 */
#include "qt/window_placement.h"

#include <QSettings>
#include <QWidget>

#include "platform/paths.h"

QString WindowPlacementPath() { return QString::fromStdString(ConfigDirectory()) + QStringLiteral("WindowPlacement.ini"); }

bool RestoreWindowPlacement(QWidget* window, const QString& name) {
  QSettings placements(WindowPlacementPath(), QSettings::IniFormat);
  const QByteArray geometry = placements.value(name + QStringLiteral("/geometry")).toByteArray();
  // With nothing saved, the function returns false without calling restoreGeometry; otherwise it
  // returns restoreGeometry's result.
  return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void SaveWindowPlacement(const QWidget* window, const QString& name) {
  QSettings placements(WindowPlacementPath(), QSettings::IniFormat);
  placements.setValue(name + QStringLiteral("/geometry"), window->saveGeometry());
}
