// The one way the packager reports a failure: a message that fits on one line.
#pragma once

#include <stdexcept>

namespace qov {

class CPackError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A mistake in the command line itself (exit status 2 rather than 1).
class CUsageError : public CPackError {
public:
  using CPackError::CPackError;
};

}  // namespace qov
