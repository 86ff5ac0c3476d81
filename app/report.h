// --report: one JSON object of a run, written when the program ends, so that
// one machine's speed can be set beside another's.
#pragma once

#include <cstdint>
#include <string>

namespace spiral {

struct RunReport {
  float count = 0;          // the point count in force
  int64_t frames = 0;       // frames done
  double seconds = 0;       // from the first frame to the end
  int64_t point_steps = 0;  // point steps done
  std::string code_level;   // the code level the frame loop ran at
  std::string ended;        // how the run ended, in a few words
  std::string message;      // the end's message, if any
  int status = 0;           // the exit status

  // The object, on one line.
  std::string Json() const;
};

// Writes the report into path, or to standard output for "-"; false, with
// the reason in *error, if it could not be written.
bool WriteReport(const RunReport& report, const std::string& path, std::string* error);

}  // namespace spiral
