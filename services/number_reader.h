// Reading a typed line as one number.
#pragma once

#include <string_view>

namespace spiral {

struct NumberReading {
  enum class Status {
    kOk,            // value holds the number
    kRedo,          // the line is not one number: "Redo from start"
    kOverflow,      // too large for a single: "Overflow", then "Redo from start"
    kTypeMismatch,  // a type character the value does not fit: "Type mismatch", ...
  };
  Status status = Status::kOk;
  float value = 0;
};

NumberReading ReadNumber(std::string_view line);

}  // namespace spiral
