#pragma once
// The image library's start-up and shut-down, held by the application from
// start to end. Decoding and encoding photos build on it.
class CImaging {
 public:
  // Returns a non-zero token when the library is ready.
  unsigned long Start();
  // Safe to call when Start never ran.
  void Shutdown(unsigned long token);
  bool Started() const { return started; }

 private:
  bool started = false;
};

// The version of the image library in use (Qt's), for version reports.
const char* ImagingLibraryVersion();
