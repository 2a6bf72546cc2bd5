#include "CheckerOutput.h"

#include <cstdio>

namespace {

// The length of the valid UTF-8 sequence at Text[At], or 0 when there is none.
std::size_t Utf8Length(std::string_view Text, std::size_t At) {
  const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
  const unsigned char Lead = Byte(At);
  std::size_t Length;
  unsigned Min;
  if (Lead < 0x80) return 1;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Length = 2, Min = 0x80;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Length = 3, Min = 0x800;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Length = 4, Min = 0x10000;
  } else {
    return 0;
  }
  if (At + Length > Text.size()) return 0;
  unsigned Code = Lead & (0x7F >> Length);
  for (std::size_t I = 1; I < Length; ++I) {
    if ((Byte(At + I) & 0xC0) != 0x80) return 0;
    Code = Code << 6 | (Byte(At + I) & 0x3F);
  }
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return 0;
  return Length;
}

std::string Escaped(unsigned Code) {
  char Buffer[8];
  std::snprintf(Buffer, sizeof Buffer, "\\u%04x", Code);
  return Buffer;
}

std::string Place(int Number) { return Number > 0 ? std::to_string(Number) : "null"; }

}  // namespace

std::string GnuLine(const TMessage& Message) {
  std::string Line = Message.File;
  if (Message.Line > 0) {
    Line += ":" + std::to_string(Message.Line);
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
    const std::size_t Length = Utf8Length(Text, I);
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
  return Lines;
}

std::string JsonMessages(const TMessageList& Messages) {
  if (Messages.empty()) return "[]\n";
  std::string Json = "[\n";
  for (std::size_t I = 0; I < Messages.size(); ++I) {
    const TMessage& M = Messages[I];
    Json += "  {\"file\": " + JsonString(M.File) + ", \"line\": " + Place(M.Line) +
            ", \"column\": " + Place(M.Line > 0 ? M.Column : 0) +
            ", \"severity\": " + JsonString(SeverityName(M.Severity)) +
            ", \"code\": " + JsonString(M.Code) + ", \"text\": " + JsonString(M.Text);
    if (!M.Details.empty()) {
      Json += ", \"details\": [";
      for (std::size_t D = 0; D < M.Details.size(); ++D)
        Json += (D ? ", " : "") + JsonString(M.Details[D]);
      Json += "]";
    }
    Json += "}";
    Json += I + 1 < Messages.size() ? ",\n" : "\n";
  }
  return Json + "]\n";
}
