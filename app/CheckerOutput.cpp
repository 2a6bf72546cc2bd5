/*
 * Formats messages as GNU-style lines or JSON, and outlines as nested JSON. Text put into JSON
 * goes through JsonString, apart from fixed keys, numbers and the hexadecimal form of file names.
 * Numbers for places go through Place, which turns anything not positive into null. The functions
 * return complete strings and print nothing themselves, and the JSON is laid out by hand, so each
 * caller places the commas and line breaks between its elements.
 */
#include "CheckerOutput.h"

#include <cstdio>

#include "TextColumns.h"

namespace {

std::string Escaped(unsigned Code) {
  char Buffer[8];
  std::snprintf(Buffer, sizeof Buffer, "\\u%04x", Code);
  return Buffer;
}

std::string Place(int Number) { return Number > 0 ? std::to_string(Number) : "null"; }

std::string Hexadecimal(std::string_view Bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string Hex;
  Hex.reserve(Bytes.size() * 2);
  for (const char C : Bytes) {
    // The casts matter where char is signed: byte 0xE9 would be negative and index before the
    // array. With them it gives "e9".
    Hex += Digits[static_cast<unsigned char>(C) >> 4];
    Hex += Digits[static_cast<unsigned char>(C) & 0xF];
  }
  return Hex;
}

}  // namespace

std::string GnuLine(const TMessage& Message) {
  std::string Line = Message.File;
  if (Message.Line > 0) {
    Line += ":" + std::to_string(Message.Line);
    // A column is printed only after a line; alone it would be read as the line number.
    if (Message.Column > 0) Line += ":" + std::to_string(Message.Column);
  }
  Line += ": ";
  Line += SeverityName(Message.Severity);
  Line += ": " + Message.Text;
  return Line;
}

std::string JsonString(std::string_view Text) {
  std::string Json = "\"";
  for (std::size_t I = 0; I < Text.size();) {
    const unsigned char C = static_cast<unsigned char>(Text[I]);
    const std::size_t Length = Utf8SequenceLength(Text, I);
    // Length 0 marks a byte that does not belong to valid UTF-8. It is escaped by its number and
    // the loop moves on by just that byte, so valid text after it is still recognized.
    if (Length == 0) {
      Json += Escaped(C);
      ++I;
      continue;
    }
    if (Length == 1) {
      switch (C) {
        case '"':
          Json += "\\\"";
          break;
        case '\\':
          Json += "\\\\";
          break;
        case '\n':
          Json += "\\n";
          break;
        case '\r':
          Json += "\\r";
          break;
        case '\t':
          Json += "\\t";
          break;
        default:
          // JSON requires escapes below 0x20; 0x7F is escaped too, though JSON would allow it as
          // it is.
          if (C < 0x20 || C == 0x7F)
            Json += Escaped(C);
          else
            Json += static_cast<char>(C);
      }
    } else {
      Json.append(Text.substr(I, Length));
    }
    I += Length;
  }
  return Json + "\"";
}

std::string GnuLines(const TMessage& Message) {
  std::string Lines = GnuLine(Message) + "\n";
  for (const std::string& Detail : Message.Details) Lines += "    " + Detail + "\n";
  // Each related place right after its message and its details, as gcc prints its notes, so that
  // editors and annotations reach the cause too.
  for (const TRelatedPlace& Related : Message.Related) {
    // A related place has no file of its own here, so the note borrows the message's and then
    // takes the same path through GnuLine.
    TMessage Note;
    Note.File = Message.File;
    Note.Line = Related.Line;
    Note.Column = Related.Column;
    Note.Severity = TSeverity::svNote;
    Note.Text = Related.Text;
    Lines += GnuLine(Note) + "\n";
  }
  return Lines;
}

std::string JsonMessages(const TMessageList& Messages) {
  if (Messages.empty()) return "[]\n";
  std::string Json = "[\n";
  for (std::size_t I = 0; I < Messages.size(); ++I) {
    const TMessage& M = Messages[I];
    Json += "  {\"file\": " + JsonString(M.File);
    // The JSON string cannot give such a name's bytes back; the field beside it does.
    if (!IsValidUtf8(M.File)) Json += ", \"file_bytes\": \"" + Hexadecimal(M.File) + "\"";
    // A column without a line is passed as 0 and so becomes null, the same rule as in GnuLine.
    Json += ", \"line\": " + Place(M.Line) + ", \"column\": " + Place(M.Line > 0 ? M.Column : 0) +
            ", \"severity\": " + JsonString(SeverityName(M.Severity)) +
            ", \"code\": " + JsonString(M.Code) + ", \"text\": " + JsonString(M.Text);
    if (!M.Details.empty()) {
      Json += ", \"details\": [";
      for (std::size_t D = 0; D < M.Details.size(); ++D)
        Json += (D ? ", " : "") + JsonString(M.Details[D]);
      Json += "]";
    }
    if (!M.Related.empty()) {
      Json += ", \"related\": [";
      for (std::size_t R = 0; R < M.Related.size(); ++R) {
        const TRelatedPlace& P = M.Related[R];
        // std::string is needed here: two plain literals cannot be joined with +.
        Json += std::string(R ? ", " : "") + "{\"file\": " + JsonString(M.File) +
                ", \"line\": " + Place(P.Line) +
                ", \"column\": " + Place(P.Line > 0 ? P.Column : 0) +
                ", \"end_line\": " + Place(P.EndLine) +
                ", \"end_column\": " + Place(P.EndLine > 0 ? P.EndColumn : 0) +
                ", \"text\": " + JsonString(P.Text) + "}";
      }
      Json += "]";
    }
    if (M.Omitted > 0) Json += ", \"omitted\": " + std::to_string(M.Omitted);
    Json += "}";
    Json += I + 1 < Messages.size() ? ",\n" : "\n";
  }
  return Json + "]\n";
}

namespace {

// Appends one entry and, by recursion, its children. File is null for children, so only top
// entries name their file. No comma or line break is written after the closing brace; the caller
// knows whether another entry follows.
void JsonNode(std::string& Json, const TOutlineNode& Node, const std::string* File, int Depth) {
  const std::string Indent(static_cast<std::size_t>(2 * Depth), ' ');
  Json += Indent + "{";
  if (File) {
    Json += "\"file\": " + JsonString(*File) + ", ";
    if (!IsValidUtf8(*File)) Json += "\"file_bytes\": \"" + Hexadecimal(*File) + "\", ";
  }
  const TOutlineEntry& E = Node.Entry;
  Json += "\"kind\": " + JsonString(OutlineKindName(E.Kind)) + ", \"name\": " + JsonString(E.Name) +
          ", \"line\": " + Place(E.Line) + ", \"column\": " + Place(E.Line > 0 ? E.Column : 0) +
          ", \"end_line\": " + Place(Node.EndLine) +
          ", \"end_column\": " + Place(Node.EndLine > 0 ? Node.EndColumn : 0) + ", \"children\": [";
  if (!Node.Children.empty()) {
    Json += "\n";
    for (std::size_t C = 0; C < Node.Children.size(); ++C) {
      JsonNode(Json, Node.Children[C], nullptr, Depth + 1);
      Json += C + 1 < Node.Children.size() ? ",\n" : "\n";
    }
    // Puts the closing bracket under its entry; without children "[]" stays on the same line.
    Json += Indent;
  }
  Json += "]}";
}

}  // namespace

std::string JsonOutlines(const std::vector<TFileOutline>& Files) {
  std::string Json = "[";
  // Shared by all files, because a file with an empty outline adds nothing and an index could not
  // tell where a comma belongs. If it is still true at the end, the result is "[]".
  bool First = true;
  for (const TFileOutline& File : Files)
    for (const TOutlineNode& Node : File.Outline) {
      Json += First ? "\n" : ",\n";
      First = false;
      JsonNode(Json, Node, &File.File, 1);
    }
  return Json + (First ? "]\n" : "\n]\n");
}
