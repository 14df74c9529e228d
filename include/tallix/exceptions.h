#ifndef TALLIX_EXCEPTIONS_H_
#define TALLIX_EXCEPTIONS_H_

#include "tallix/cxx20.h"
#if TALLIX_CXX20

#include <exception>
#include <string>
#include <utility>

#include "tallix/export.h"

namespace tallix {

// The root of the exceptions that leave the calculator; what() is the message.
class TALLIX_EXPORT Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  // The class name, as a host shows or logs it ("EOverflow").
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// Floating-point faults.
class TALLIX_EXPORT EMathError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EMathError"; }
};

// A value beyond the range of Real ("Floating point overflow"), or a host's
// NaN, which no Real is ("Not a number").
class TALLIX_EXPORT EOverflow : public EMathError {
 public:
  EOverflow() : EMathError("Floating point overflow") {}
  explicit EOverflow(std::string message) : EMathError(std::move(message)) {}
  const char* ClassName() const noexcept override { return "EOverflow"; }
};

// An integer division (the remainder operator) by zero.
class TALLIX_EXPORT EDivByZero : public Exception {
 public:
  EDivByZero() : Exception("Division by zero") {}
  const char* ClassName() const noexcept override { return "EDivByZero"; }
};

}  // namespace tallix

#endif  // TALLIX_CXX20
#endif  // TALLIX_EXCEPTIONS_H_
