#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// Sets (or, with no value, removes) an environment variable until the end of the scope.
class TEnvVar {
 public:
  TEnvVar(const char* Name, std::optional<QByteArray> Value) : FName(Name) {
    if (qEnvironmentVariableIsSet(Name)) FOld = qgetenv(Name);
    if (Value)
      qputenv(Name, *Value);
    else
      qunsetenv(Name);
  }
  ~TEnvVar() {
    if (FOld)
      qputenv(FName, *FOld);
    else
      qunsetenv(FName);
  }
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

 private:
  const char* FName;
  std::optional<QByteArray> FOld;
};
