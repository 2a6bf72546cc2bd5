#include "LspCodeActions.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace {

struct TFix {
  QString Title;
  QString Uri;
  TLspRange Range;
  QString NewText;
};

using TFixer =
    std::function<std::optional<TFix>(const TLspContext&, const QJsonObject& Diagnostic)>;

TLspPosition StartOf(const QJsonObject& Diagnostic) {
  const QJsonObject Start = Diagnostic.value(QStringLiteral("range"))
                                .toObject()
                                .value(QStringLiteral("start"))
                                .toObject();
  return {Start.value(QStringLiteral("line")).toInt(),
          Start.value(QStringLiteral("character")).toInt()};
}

// The name of the symbol a diagnostic starts on, or empty.
QString SymbolNameAt(const TLspSource& Source, TLspPosition Position, TPositionEncoding Encoding) {
  const int Occurrence = OccurrenceAtPosition(Source, Position, Encoding);
  if (Occurrence < 0) return {};
  const TGrammarModel& Model = *Source.Model;
  const std::string& Name = Model
                                .Symbols[static_cast<std::size_t>(
                                    Model.Occurrences[static_cast<std::size_t>(Occurrence)].Symbol)]
                                .Name;
  return QString::fromUtf8(Name.data(), static_cast<qsizetype>(Name.size()));
}

// Where a grammar takes a new declaration: at the start of its rules section's "%%" line.
std::optional<TLspPosition> DeclarationPlace(const TLspSource& Grammar) {
  for (const TSection& Section : Grammar.Model->Sections)
    if (Section.Kind == TSectionKind::scRules) return TLspPosition{Section.FirstLine - 1, 0};
  return std::nullopt;
}

std::optional<TFix> DeclareToken(const TLspSource& Grammar, const QString& Name,
                                 const QString& Title) {
  if (Name.isEmpty() || Name.startsWith(QLatin1Char('\'')) || Name.startsWith(QLatin1Char('"')))
    return std::nullopt;
  const std::optional<TLspPosition> At = DeclarationPlace(Grammar);
  if (!At) return std::nullopt;
  return TFix{Title, Grammar.Uri, {*At, *At}, QStringLiteral("%token ") + Name + QLatin1Char('\n')};
}

// The fixes, by the code of the diagnostic they mend.
const std::map<QString, TFixer>& Fixes() {
  static const std::map<QString, TFixer> List{
      // A grammar's symbol that is neither a token nor a nonterminal with a rule.
      {QStringLiteral("undeclared"),
       [](const TLspContext& Context, const QJsonObject& Diagnostic) -> std::optional<TFix> {
         if (Context.Source.Model->Language != TGrammarLanguage::glYacc) return std::nullopt;
         const QString Name = SymbolNameAt(Context.Source, StartOf(Diagnostic), Context.Encoding);
         return DeclareToken(Context.Source, Name,
                             QStringLiteral("Declare %1 as a token").arg(Name));
       }},
      // A token the scanner returns that its grammar does not declare: declared in the grammar.
      {QStringLiteral("unknown-token"),
       [](const TLspContext& Context, const QJsonObject& Diagnostic) -> std::optional<TFix> {
         if (!Context.Pair || Context.Pair->Model->Language != TGrammarLanguage::glYacc)
           return std::nullopt;
         const QString Name = SymbolNameAt(Context.Source, StartOf(Diagnostic), Context.Encoding);
         return DeclareToken(*Context.Pair, Name,
                             QStringLiteral("Declare %1 in %2")
                                 .arg(Name, QString::fromStdString(Context.Pair->Name)));
       }},
  };
  return List;
}

}  // namespace

QJsonArray CodeActions(const TLspContext& Context, const QJsonArray& Diagnostics) {
  QJsonArray Actions;
  for (const QJsonValue& Value : Diagnostics) {
    const QJsonObject Diagnostic = Value.toObject();
    const auto Fixer = Fixes().find(Diagnostic.value(QStringLiteral("code")).toString());
    if (Fixer == Fixes().end()) continue;
    const std::optional<TFix> Fix = Fixer->second(Context, Diagnostic);
    if (!Fix) continue;
    const QJsonObject Edit{{QStringLiteral("range"), RangeJson(Fix->Range)},
                           {QStringLiteral("newText"), Fix->NewText}};
    Actions.append(QJsonObject{
        {QStringLiteral("title"), Fix->Title},
        {QStringLiteral("kind"), QStringLiteral("quickfix")},
        {QStringLiteral("diagnostics"), QJsonArray{Diagnostic}},
        {QStringLiteral("edit"),
         QJsonObject{{QStringLiteral("changes"), QJsonObject{{Fix->Uri, QJsonArray{Edit}}}}}}});
  }
  return Actions;
}
