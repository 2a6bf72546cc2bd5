/*
 * Turns a finished parse into indented text. TreeText walks the node array from the result's top
 * nodes with a stack of its own and asks NodeLine for each node's words. NodeLine tells inner
 * nodes, leaves and error nodes apart by their rule and token indexes, and QuotedText escapes a
 * leaf's text so that a line break in it cannot split the line.
 */
#include "ParseTreeText.h"

#include <cstdio>

#include "Conflicts.h"

std::string QuotedText(const std::string& Text) {
  std::string Out = "\"";
  for (const char C : Text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as a control
    // character below; as unsigned it is 195 and is copied unchanged.
    const unsigned char U = static_cast<unsigned char>(C);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (C == '\n') {
      Out += "\\n";
    } else if (C == '\t') {
      Out += "\\t";
    } else if (U < 0x20 || U == 0x7f) {
      char Code[8];
      std::snprintf(Code, sizeof Code, "\\x%02x", U);
      Out += Code;
    } else {
      Out += C;
    }
  }
  return Out + "\"";
}

std::string NodeLine(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const std::vector<TSourcePlace>& Rules, const TParseNode& Node) {
  std::string Line;
  if (Node.Rule >= 0) {
    Line = ShownRuleText(Tables.Listing(), Node.Rule) + "  (rule " + std::to_string(Node.Rule);
    // Rules may be too short or hold no line for this rule; the number then stands alone, as in
    // "(rule 8)".
    if (Node.Rule < static_cast<int>(Rules.size()) && Rules[Node.Rule].Line > 0)
      Line += ", line " + std::to_string(Rules[Node.Rule].Line);
    Line += ")";
  } else if (Node.Token >= 0 && Node.Token < static_cast<int>(Tokens.size())) {
    const TParseToken& Token = Tokens[static_cast<size_t>(Node.Token)];
    Line = Token.Symbol;
    if (Token.HasText) Line += " " + QuotedText(Token.Text);
    if (Token.Place.Line > 0)
      Line += "  " + std::to_string(Token.Place.Line) + ":" + std::to_string(InputColumn(Token));
  } else {
    Line = "error";
  }
  if (Node.Conflict >= 0)
    Line += "  [" + ConflictNote(Tables.Listing(), Node.Conflict, Node.Other) + "]";
  return Line;
}

std::string TreeText(const TParseTables& Tables, const std::vector<TParseToken>& Tokens,
                     const std::vector<TSourcePlace>& Rules, const TParseResult& Result) {
  std::string Text;
  // Depth first without recursion: a tree may be as deep as its input is long.
  std::vector<std::pair<int, int>> Pending;  // node, depth
  const std::vector<int> Tops = Result.Tops();
  for (auto It = Tops.rbegin(); It != Tops.rend(); ++It) Pending.emplace_back(*It, 0);
  while (!Pending.empty()) {
    // A copy, not a reference: pop_back destroys the pair on the stack.
    const auto [Index, Depth] = Pending.back();
    Pending.pop_back();
    const TParseNode& Node = Result.Nodes[static_cast<size_t>(Index)];
    Text.append(static_cast<size_t>(Depth) * 2, ' ');
    Text += NodeLine(Tables, Tokens, Rules, Node) + "\n";
    // Pushed last child first: with children 4 and 5, node 4 ends on top and its whole subtree is
    // written before 5.
    for (auto It = Node.Children.rbegin(); It != Node.Children.rend(); ++It)
      Pending.emplace_back(*It, Depth + 1);
  }
  if (!Result.Accepted) {
    if (!Result.AbortReason.empty())
      Text += "not accepted: " + Result.AbortReason + "\n";
    else if (Result.TokensEnded)
      Text += "not accepted: the tokens ended before the parse\n";
  }
  return Text;
}
