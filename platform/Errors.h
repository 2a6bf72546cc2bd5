#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The error classes of the workbench. Every error that reaches a user carries a readable
// message; the default error report shows it (see ErrorReport.h).
class Exception : public std::exception {
 public:
  explicit Exception(QString Message) : FMessage(std::move(Message)), FWhat(FMessage.toUtf8()) {}
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FWhat.constData(); }

 private:
  QString FMessage;
  QByteArray FWhat;
};

// A file could not be opened for reading: "Cannot open file %s".
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

// Why a file could not be read.
enum class TReadFailure { rfSystem, rfFolder, rfNotRegular };

// EFOpenError as reading a file raises it, its cause kept apart for a caller that words the
// failure itself: a folder, something other than a regular file (a FIFO, a device), or a
// failed call with the system's error code (errno).
class EFReadError : public EFOpenError {
 public:
  EFReadError(QString Message, TReadFailure Failure, int Code)
      : EFOpenError(std::move(Message)), FFailure(Failure), FCode(Code) {}
  TReadFailure Failure() const noexcept { return FFailure; }
  int Code() const noexcept { return FCode; }

 private:
  TReadFailure FFailure;
  int FCode;
};

// A file could not be created or replaced: "Cannot create file %s".
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
};

// An operating-system input/output failure, such as a directory that cannot be made current.
class EInOutError : public Exception {
 public:
  using Exception::Exception;
};

// Text that does not convert to a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A failure of the settings store.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};
