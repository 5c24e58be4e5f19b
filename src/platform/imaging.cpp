#include "platform/imaging.h"

#include <QtGlobal>

// The image codecs are Qt's, loaded with the GUI library itself; the token
// only records that start-up ran, so shut-down stays paired with it.
unsigned long CImaging::Start() {
  started = true;
  return 1;
}

void CImaging::Shutdown(unsigned long token) {
  if (token != 0) started = false;
}

const char* ImagingLibraryVersion() { return qVersion(); }
