/*
 * Turns the diagnostics a client sends back into quick-fix actions whose edits may touch the
 * source, its pair or both. Each diagnostic is reduced to a code and a byte position,
 * QuickFixesFor proposes fixes from these, and each fix becomes one action with a workspace edit.
 * The order source first, pair second is shared by Sources and the edit lists of a fix.
 */
#include "LspCodeActions.h"

#include <optional>
#include <string>

#include "QuickFixes.h"

namespace {

TLspPosition StartOf(const QJsonObject& Diagnostic) {
  const QJsonObject Start = Diagnostic.value(QStringLiteral("range"))
                                .toObject()
                                .value(QStringLiteral("start"))
                                .toObject();
  return {Start.value(QStringLiteral("line")).toInt(),
          Start.value(QStringLiteral("character")).toInt()};
}

QString Text(const std::string& Bytes) {
  return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
}

THelpPage PageOf(const TLspSource& Source) {
  return {Source.Text->Text(), Source.Model, Source.Name};
}

}  // namespace

QJsonArray CodeActions(const TLspContext& Context, const QJsonArray& Diagnostics) {
  QJsonArray Actions;
  const THelpPage Page = PageOf(Context.Source);
  std::optional<THelpPage> Pair;
  if (Context.Pair) Pair = PageOf(*Context.Pair);
  const std::array<const TLspSource*, 2> Sources{&Context.Source, Context.Pair};
  for (const QJsonValue& Value : Diagnostics) {
    const QJsonObject Diagnostic = Value.toObject();
    TMessage Message;
    Message.Code = Diagnostic.value(QStringLiteral("code")).toString().toStdString();
    Context.Source.Text->ToByteColumn(StartOf(Diagnostic), Context.Encoding, Message.Line,
                                      Message.Column);
    for (const TQuickFix& Fix : QuickFixesFor(Page, Pair ? &*Pair : nullptr, Message)) {
      QJsonObject Changes;
      for (std::size_t P = 0; P < 2; ++P) {
        // A null slot means there is no pair; a file without edits gets no entry in the changes.
        if (!Sources[P] || Fix.Edits[P].empty()) continue;
        QJsonArray Edits;
        for (const TTextEdit& Edit : Fix.Edits[P])
          Edits.append(QJsonObject{
              {QStringLiteral("range"),
               RangeJson({Sources[P]->Text->Position(Edit.Begin, Context.Encoding),
                          Sources[P]->Text->Position(Edit.Begin + Edit.Length, Context.Encoding)})},
              {QStringLiteral("newText"), Text(Edit.NewText)}});
        Changes.insert(Sources[P]->Uri, Edits);
      }
      Actions.append(
          QJsonObject{{QStringLiteral("title"), Text(Fix.Title)},
                      {QStringLiteral("kind"), QStringLiteral("quickfix")},
                      {QStringLiteral("diagnostics"), QJsonArray{Diagnostic}},
                      {QStringLiteral("edit"), QJsonObject{{QStringLiteral("changes"), Changes}}}});
    }
  }
  return Actions;
}
