/*
 * Pairs a grammar with its scanner on disk and runs the grammar model's checks over both. The
 * search differs by direction: a grammar yields scanner candidates from its own text, while a
 * scanner has to look through the grammars in its folder. Both directions accept a pair only when
 * IsScannerOf agrees. The check then parses the two texts but returns just the messages of the
 * file asked about.
 */
#include "CheckerGrammar.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "GrammarChecks.h"
#include "GrammarModel.h"
#include "SourceChecks.h"

namespace fs = std::filesystem;

namespace {

bool IsGrammarName(const fs::path& Path) {
  const std::string Extension = Path.extension().string();
  return Extension == ".y" || Extension == ".Y";
}

std::string Lower(std::string Text) {
  for (char& C : Text)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return Text;
}

}  // namespace

std::string PairedSource(const std::string& File, const std::string& Text, TSourceReader Read) {
  if (LanguageOfFile(File) == TGrammarLanguage::glYacc) {
    for (const std::string& Candidate : ScannerCandidates(Text, File)) {
      std::string Scanner;
      if (Read(Candidate, Scanner) && IsScannerOf(Text, File, Scanner, Candidate)) return Candidate;
    }
    return {};
  }
  // The grammars beside the scanner, in the folder as the scanner's name gives it, so that
  // both names compare as written.
  const fs::path Folder = fs::path(File).parent_path();
  std::vector<fs::path> Grammars;
  std::error_code Error;
  // Errors go into Error instead of being thrown: a folder that cannot be opened gives no
  // grammars, and a failed step ends the loop with those found so far.
  for (fs::directory_iterator It(Folder.empty() ? fs::path(".") : Folder, Error), End;
       !Error && It != End; It.increment(Error))
    if (IsGrammarName(It->path())) Grammars.push_back(Folder / It->path().filename());
  // Directory order is unspecified; sorting makes the same grammar win on each run when several
  // would match.
  std::sort(Grammars.begin(), Grammars.end());
  // Only a grammar that names the scanner somewhere can include or use it.
  const std::string Stem = Lower(fs::path(File).stem().string());
  for (const fs::path& Path : Grammars) {
    std::string Grammar;
    // A cheap text search, ignoring ASCII case, comes before the full test: for "Calc.l" a grammar
    // without "calc" in it is skipped.
    if (!Read(Path.string(), Grammar) || Lower(Grammar).find(Stem) == std::string::npos) continue;
    if (IsScannerOf(Grammar, Path.string(), Text, File)) return Path.string();
  }
  return {};
}

TMessageList GrammarWarnings(const std::string& File, const std::string& Text, TSourceReader Read) {
  const std::string Pair = PairedSource(File, Text, Read);
  std::string PairText;
  // The pair is read again here, and if that fails the file is checked as if it had none.
  const bool Paired = !Pair.empty() && Read(Pair, PairText);
  return GrammarWarnings(File, Text, Paired ? Pair : std::string(), PairText);
}

TMessageList GrammarWarnings(const std::string& File, const std::string& Text,
                             const std::string& Pair, const std::string& PairText) {
  const bool Grammar = LanguageOfFile(File) == TGrammarLanguage::glYacc;
  const bool Paired = !Pair.empty();
  // From here on the roles are fixed as yacc and lex, whichever of the two File is; without a pair
  // the other text is normally empty, and Paired tells CheckSources so.
  const std::string& YaccText = Grammar ? Text : PairText;
  const std::string& LexText = Grammar ? PairText : Text;
  const TGrammarModel Yacc = ParseYaccGrammar(YaccText);
  const TGrammarModel Lex = ParseLexScanner(LexText);
  TSourceWarnings Warnings = CheckSources({Yacc, YaccText}, {Lex, LexText}, Paired);
  TMessageList Messages = std::move(Grammar ? Warnings.Grammar : Warnings.Scanner);
  for (TMessage& Message : Messages) Message.File = File;
  return Messages;
}
