/*
 * Gives the exception classes their run-time type test and turns a caught exception into an object
 * the caller owns. InheritsFrom calls the virtual IsClass, which compares names from the object's
 * own class up to Exception. CaptureException uses the virtual Clone, so the copy keeps its class
 * and its error codes.
 */
#include "platform/base/Exceptions.h"

#include <cstring>

namespace kq {

Exception::Exception(std::string message) : message_(std::move(message)) {}
Exception::~Exception() = default;

bool Exception::IsClass(const char* className) const {
  return std::strcmp(className, "Exception") == 0;
}

bool Exception::InheritsFrom(const char* className) const { return IsClass(className); }

// The qualified Base::IsClass call is not virtual, so each step moves one class up. For an
// EOleSysError, asking for "Exception" fails on "EOleSysError" and "EOleError", then matches.
// Names are compared with case.
#define KQ_EXCEPTION_IMPL(Name, Base)                                               \
  Name::~Name() = default;                                                           \
  bool Name::IsClass(const char* c) const {                                          \
    return std::strcmp(c, #Name) == 0 || Base::IsClass(c);                           \
  }

// The base named here must match the class declaration, or the name test skips a level.
KQ_EXCEPTION_IMPL(EAbort, Exception)
KQ_EXCEPTION_IMPL(EConvertError, Exception)
KQ_EXCEPTION_IMPL(EVariantError, Exception)
KQ_EXCEPTION_IMPL(EInvalidOperation, Exception)
KQ_EXCEPTION_IMPL(EListError, Exception)
KQ_EXCEPTION_IMPL(EStringListError, Exception)
KQ_EXCEPTION_IMPL(EOleError, Exception)
KQ_EXCEPTION_IMPL(EOleSysError, EOleError)
KQ_EXCEPTION_IMPL(EInOutError, Exception)
KQ_EXCEPTION_IMPL(EWin32Error, Exception)
KQ_EXCEPTION_IMPL(EDBEngineError, Exception)

EOleSysError::EOleSysError(std::string message, long errorCode)
    : EOleError(std::move(message)), errorCode_(errorCode) {}

EInOutError::EInOutError(std::string message, int errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}

EWin32Error::EWin32Error(std::string message, unsigned errorCode)
    : Exception(std::move(message)), errorCode_(errorCode) {}

EDBEngineError::EDBEngineError(std::string message, std::vector<DBErrorEntry> errors)
    : Exception(std::move(message)), errors_(std::move(errors)) {}

std::unique_ptr<Exception> CaptureException(std::exception_ptr error) {
  // The error must not be null, as rethrow_exception requires. Exception is caught before
  // std::exception, its base, or the class would be lost.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Clone();
  } catch (const std::exception& e) {
    return std::make_unique<Exception>(e.what());
  } catch (...) {
    return std::make_unique<Exception>("Unknown exception");
  }
}

} // namespace kq
