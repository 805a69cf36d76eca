#pragma once
// The platform's exception classes. Every class answers its Delphi class
// name, so logs and the base form can print "EConvertError" and friends.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Api.h"

namespace kq {

class KQ_API Exception : public std::exception {
public:
  explicit Exception(std::string message);
  ~Exception() override;
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string m) { message_ = std::move(m); }
  virtual const char* ClassName() const noexcept { return "Exception"; }
  // A copy of the same class; used to carry an exception out of a library
  // before that library is unloaded.
  virtual std::unique_ptr<Exception> Clone() const { return std::make_unique<Exception>(*this); }
  [[noreturn]] virtual void Raise() const { throw *this; }
  bool InheritsFrom(const char* className) const;

protected:
  virtual bool IsClass(const char* className) const;

private:
  std::string message_;
};

#define KQ_EXCEPTION_CLASS(Name, Base)                                              \
  class KQ_API Name : public Base {                                                 \
  public:                                                                            \
    using Base::Base;                                                                \
    ~Name() override;                                                                \
    const char* ClassName() const noexcept override { return #Name; }                \
    std::unique_ptr<Exception> Clone() const override { return std::make_unique<Name>(*this); } \
    [[noreturn]] void Raise() const override { throw *this; }                        \
                                                                                     \
  protected:                                                                         \
    bool IsClass(const char* c) const override;                                      \
  };

// Silent exception: the top-level dispatcher shows nothing for it.
KQ_EXCEPTION_CLASS(EAbort, Exception)
KQ_EXCEPTION_CLASS(EConvertError, Exception)
KQ_EXCEPTION_CLASS(EVariantError, Exception)
KQ_EXCEPTION_CLASS(EInvalidOperation, Exception)
KQ_EXCEPTION_CLASS(EListError, Exception)
// What a string list raises: a bad index, a change a sorted list forbids,
// a duplicate it does not allow.
KQ_EXCEPTION_CLASS(EStringListError, Exception)
KQ_EXCEPTION_CLASS(EOleError, Exception)

class KQ_API EOleSysError : public EOleError {
public:
  EOleSysError(std::string message, long errorCode);
  ~EOleSysError() override;
  const char* ClassName() const noexcept override { return "EOleSysError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EOleSysError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  long ErrorCode() const noexcept { return errorCode_; }

protected:
  bool IsClass(const char* c) const override;

private:
  long errorCode_;
};

// I/O error with the platform's error code (errno here).
class KQ_API EInOutError : public Exception {
public:
  EInOutError(std::string message, int errorCode);
  ~EInOutError() override;
  const char* ClassName() const noexcept override { return "EInOutError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EInOutError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int ErrorCode() const noexcept { return errorCode_; }

protected:
  bool IsClass(const char* c) const override;

private:
  int errorCode_;
};

class KQ_API EWin32Error : public Exception {
public:
  EWin32Error(std::string message, unsigned errorCode);
  ~EWin32Error() override;
  const char* ClassName() const noexcept override { return "EWin32Error"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EWin32Error>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  unsigned ErrorCode() const noexcept { return errorCode_; }

protected:
  bool IsClass(const char* c) const override;

private:
  unsigned errorCode_;
};

// A database engine error: a list of (code, message) entries.
struct DBErrorEntry {
  int errorCode = 0;
  std::string message;
};

class KQ_API EDBEngineError : public Exception {
public:
  EDBEngineError(std::string message, std::vector<DBErrorEntry> errors);
  ~EDBEngineError() override;
  const char* ClassName() const noexcept override { return "EDBEngineError"; }
  std::unique_ptr<Exception> Clone() const override { return std::make_unique<EDBEngineError>(*this); }
  [[noreturn]] void Raise() const override { throw *this; }
  int ErrorCount() const noexcept { return static_cast<int>(errors_.size()); }
  const DBErrorEntry& Errors(int index) const { return errors_.at(static_cast<size_t>(index)); }

protected:
  bool IsClass(const char* c) const override;

private:
  std::vector<DBErrorEntry> errors_;
};

// Copies any exception into one of our own; foreign exceptions become a
// plain Exception with their what() text.
KQ_API std::unique_ptr<Exception> CaptureException(std::exception_ptr error);

} // namespace kq
