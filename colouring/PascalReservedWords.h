// The reserved words both colouring scanners load.
#pragma once

#include <array>
#include <string_view>

// clang-format off
inline constexpr std::array<std::string_view, 103> PascalReservedWords = {
    "absolute",     "abstract",       "and",            "array",         "as",
    "asm",          "assembler",      "automated",      "begin",         "break",
    "case",         "cdecl",          "class",          "const",         "constructor",
    "continue",     "default",        "destructor",     "dispid",        "dispinterface",
    "div",          "do",             "downto",         "dynamic",       "else",
    "end",          "except",         "exit",           "export",        "exports",
    "external",     "far",            "file",           "finalization",  "finally",
    "for",          "forward",        "function",       "goto",          "if",
    "implementation", "in",           "index",          "inherited",     "initialization",
    "inline",       "interface",      "is",             "label",         "library",
    "message",      "mod",            "near",           "nil",           "nodefault",
    "not",          "object",         "of",             "or",            "out",
    "overload",     "override",       "packed",         "pascal",        "private",
    "procedure",    "program",        "property",       "protected",     "public",
    "published",    "raise",          "read",           "readonly",      "record",
    "register",     "reintroduce",    "repeat",         "resident",      "resourcestring",
    "safecall",     "set",            "shl",            "shr",           "stdcall",
    "stored",       "string",         "stringresource", "then",          "threadvar",
    "to",           "try",            "type",           "unit",          "until",
    "uses",         "var",            "virtual",        "while",         "with",
    "write",        "writeonly",      "xor",
};
// clang-format on
