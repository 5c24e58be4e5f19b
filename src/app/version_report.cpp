/*
 * Joins the program and product version, a Qt line only when a toolkit version is given, and the
 * store engine version.
 */
#include "app/version_report.h"

#include "platform/product_version.h"
#include "store/store_engine.h"

std::string VersionReport(const std::string& program, const std::string& toolkitVersion) {
  std::string report = program + " " + ProductVersion() + "\n";
  if (!toolkitVersion.empty()) report += "Qt " + toolkitVersion + "\n";
  report += StoreEngineVersion() + "\n";
  return report;
}
