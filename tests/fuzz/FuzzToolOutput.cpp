// The readers of what the tools print: the generators' messages (FUZZ_READER 1) and fpc's
// (FUZZ_READER 2). Every message keeps to its promises: places never negative, a known
// severity.
#include "FpcOutput.h"
#include "FuzzSupport.h"
#include "GeneratorOutput.h"

namespace {

void CheckMessages(const TMessageList& Messages) {
  for (const TMessage& Message : Messages) {
    FUZZ_CHECK(Message.Line >= 0 && Message.Column >= 0);
    FUZZ_CHECK(Message.Severity == TSeverity::svError || Message.Severity == TSeverity::svWarning ||
               Message.Severity == TSeverity::svNote);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string_view Text = InputText(Data, Size);
#if FUZZ_READER == 1
  const TGeneratorReport Report = ParseGeneratorOutput(Text);
  CheckMessages(Report.Messages);
  for (const auto& Span : Report.Spans) FUZZ_CHECK(Span.First <= Span.Last);
  CountProblems(Report);
#else
  CheckMessages(ParseFpcOutput(Text));
#endif
  return 0;
}
