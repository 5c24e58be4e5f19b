/*
 * Asks the linked engine library at run time for its version and formats it as text.
 */
#include "store/store_engine.h"

#include <db_cxx.h>

std::string StoreEngineVersion() {
  int major = 0, minor = 0, patch = 0;
  DbEnv::version(&major, &minor, &patch);
  return "Berkeley DB " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
