// The built zarn-lsp against a client of our own: a table of requests and the answers expected,
// over the broken samples, a scanner/grammar pair and the corpus, with the real generators.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <map>

#include "LspClient.h"

namespace {

// QJsonDocument takes just an array or an object at its top level, so the value is put into a
// one-element array to let numbers, strings and null print too. The output therefore has an extra
// pair of brackets: 5 prints as "[5]", an array as "[[...]]".
QString Text(const QJsonValue& Value) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{Value}).toJson(QJsonDocument::Compact));
}
// Reading a missing member gives an undefined value, which turns into an empty object and then
// into 0. An answer without an error thus has code 0, which the tables below use to mean "a result
// is expected".
int Code(const QJsonObject& Response) {
  return Response.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt();
}
// Builds a protocol range: lines and characters count from 0 and the end is exclusive, so Range(2,
// 12, 2, 13) is the single character at column 12 of the third line. The tests compare it for
// equality with what the server sent, so an additional or absent member there makes the comparison
// fail.
QJsonObject Range(int Line, int Start, int EndLine, int End) {
  return {{QStringLiteral("start"),
           QJsonObject{{QStringLiteral("line"), Line}, {QStringLiteral("character"), Start}}},
          {QStringLiteral("end"),
           QJsonObject{{QStringLiteral("line"), EndLine}, {QStringLiteral("character"), End}}}};
}
// The range within one line. Start equal to End gives an empty range, which the edits below use as
// an insertion point.
QJsonObject Range(int Line, int Start, int End) { return Range(Line, Start, Line, End); }

// The source folder comes from the environment at run time. If the variable is not set, the path
// begins at "/tests" and the copy or the open that uses it fails.
QString Golden(const QString& Name) {
  return qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/tests/analysis/golden/") + Name;
}

// Applies a workspace edit's text edits for one document to its text, as a client does.
QString Applied(QString Source, const QJsonArray& Edits) {
  // The protocol gives all edits of one document in terms of the text before any of them. Working
  // on a sorted copy lets them be applied one at a time without correcting later positions.
  std::vector<QJsonObject> Sorted;
  for (const QJsonValue& Edit : Edits) Sorted.push_back(Edit.toObject());
  // Turns a line and character into an index into Source, which is captured by reference and so is
  // measured as it stands after the edits already made. That is right only because edits go from
  // the end to the beginning: the text before an edit is still the original.
  const auto Offset = [&Source](const QJsonObject& Position) {
    qsizetype At = 0;
    for (int Line = 0; Line < Position.value(QStringLiteral("line")).toInt(); ++Line)
      At = Source.indexOf(QLatin1Char('\n'), At) + 1;
    // The character is added as it is, since a QString is indexed in UTF-16 units. The edits must
    // therefore come from a session with the default position encoding.
    return At + Position.value(QStringLiteral("character")).toInt();
  };
  // The greatest start comes first. With edits at offsets 5 and 20, doing 20 first leaves offset 5
  // valid, while the other order would shift the second by the growth of the first. Edits with
  // equal starts have no defined order among themselves.
  std::sort(Sorted.begin(), Sorted.end(), [&](const QJsonObject& A, const QJsonObject& B) {
    return Offset(A[QStringLiteral("range")][QStringLiteral("start")].toObject()) >
           Offset(B[QStringLiteral("range")][QStringLiteral("start")].toObject());
  });
  // Both ends are computed before the text is replaced, because Offset reads the text being
  // changed. An insertion has End equal to Begin and replaces nothing.
  for (const QJsonObject& Edit : Sorted) {
    const qsizetype Begin =
        Offset(Edit[QStringLiteral("range")][QStringLiteral("start")].toObject());
    const qsizetype End = Offset(Edit[QStringLiteral("range")][QStringLiteral("end")].toObject());
    Source.replace(Begin, End - Begin, Edit[QStringLiteral("newText")].toString());
  }
  return Source;
}

// Gives each test a private folder for the sources it puts on disk. A client is a local of the
// test body, so it is destroyed before the fixture and its folder are.
class LspProtocol : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the bodies can use Work without
  // checking it again.
  void SetUp() override { ASSERT_TRUE(Work.isValid()); }
  // Failures are noted with EXPECT, since ASSERT cannot be used in a function that returns a
  // value. The file is closed, and so flushed, when File goes out of scope on return, before a
  // server can be pointed at the path.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    const QString Path = Work.filePath(Name);
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
    return Path;
  }
  // Copying lets a test delete or pair the samples without touching the source tree. QFile::copy
  // does not overwrite, so a name can be copied once per test.
  QString CopyGolden(const QString& Name) {
    const QString Path = Work.filePath(Name);
    EXPECT_TRUE(QFile::copy(Golden(Name), Path));
    return Path;
  }
  // Hidden names are listed too, so that a dot file left beside the sources would be noticed. The
  // default order is by name, which makes two listings comparable with ==. Contents are not
  // compared.
  QStringList Entries() const {
    return QDir(Work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // The folder and what is in it are removed when the fixture is destroyed.
  QTemporaryDir Work;
};

// Runs the program directly, without the protocol client: these options must make it answer and
// end without any message on its input.
TEST(LspProgram, HelpVersionAndUnknownOptions) {
  // Out and Err are the expected beginnings of the two streams, not their full text.
  const struct {
    QStringList Arguments;
    int Status;
    const char* Out;
    const char* Err;
  } Cases[] = {
      {{"--help"}, 0, "Usage: zarn-lsp", ""},
      {{"--version"}, 0, "zarn-lsp 2.0\n", ""},
      {{"--bogus"}, 2, "", "zarn-lsp: unknown option '--bogus'"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
    QProcess Process;
    Process.start(TLspClient::ServerPath(), Case.Arguments);
    // The exit code means something only once the process has finished, so a timeout ends the test
    // here instead of comparing a meaningless status.
    ASSERT_TRUE(Process.waitForFinished(10000));
    EXPECT_EQ(Process.exitCode(), Case.Status);
    // The empty string is a prefix of any output, so a row with "" leaves that stream unchecked
    // here and in the next line.
    EXPECT_TRUE(Process.readAllStandardOutput().startsWith(Case.Out));
    EXPECT_TRUE(Process.readAllStandardError().startsWith(Case.Err));
  }
}

// initialize, shutdown, exit: status 0 after shutdown, 1 without; the end of the input ends
// the server too.
TEST(LspLifecycle, ExitStatuses) {
  // Each row chooses which steps of the life cycle are sent. The status depends on whether
  // shutdown came before the end, not on whether the end was an exit notification or the closed
  // input.
  const struct {
    const char* Name;
    bool Initialize;
    bool Shutdown;
    bool Exit;  // else the input is closed
    int Status;
  } Cases[] = {
      {"shutdown then exit", true, true, true, 0},
      {"exit without shutdown", true, false, true, 1},
      {"input closed after shutdown", true, true, false, 0},
      {"input closed without shutdown", true, false, false, 1},
      {"exit before initialize", false, false, true, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new server for each row, since every row ends the one it talks to.
    TLspClient Client;
    if (Case.Initialize) Client.Initialize();
    if (Case.Shutdown) {
      // The protocol wants a result of null here. It must be present: an absent member reads as
      // undefined, for which isNull() is false.
      const QJsonObject Answer = Client.Call(QStringLiteral("shutdown"));
      EXPECT_TRUE(Answer.contains(QStringLiteral("result")));
      EXPECT_TRUE(Answer.value(QStringLiteral("result")).isNull());
    }
    if (Case.Exit)
      Client.Notify(QStringLiteral("exit"));
    else
      Client.CloseInput();
    EXPECT_EQ(Client.ExitStatus(), Case.Status);
  }
}

// Each message in turn and the error its answer carries (0: a result).
TEST(LspLifecycle, ErrorsAndTheServerGoesOn) {
  // One server takes all the messages below, in this order. The order matters: the first request
  // must precede initialize, and the refusal after shutdown can be seen only at the end.
  TLspClient Client;
  // -32002 is the protocol's "server not initialized". Initialize follows on the same connection,
  // so the refused request must not have ended or spoiled the session.
  EXPECT_EQ(Code(Client.Call(QStringLiteral("textDocument/hover"), QJsonObject{})), -32002);
  const QJsonObject Init = Client.Initialize();
  EXPECT_EQ(Init[QStringLiteral("capabilities")][QStringLiteral("positionEncoding")], "utf-16");
  // A second initialize is an invalid request, -32600, and leaves the session as it was.
  EXPECT_EQ(Code(Client.Call(QStringLiteral("initialize"), QJsonObject{})), -32600);

  // The stated lengths match the bodies, 8 bytes for {"jsonrp and 4 for [12], so a server that
  // reads by length finds the next message where it begins, even though it could not use this one.
  const QByteArray Frames[] = {
      "Content-Length: 8\r\n\r\n{\"jsonrp",  // no JSON
      "Content-Type: x\r\n\r\n",             // no length
      "Content-Length: 4\r\n\r\n[12]",       // JSON, but no message object
  };
  for (const QByteArray& Frame : Frames) {
    SCOPED_TRACE(Frame.toStdString());
    Client.SendRaw(Frame);
    // The id of such a message cannot be known, so its error carries an id of null. A message
    // without any id reads as undefined, for which isNull() is false, and is passed over.
    const QJsonObject Answer = Client.Wait([](const QJsonObject& M) {
      return M.contains(QStringLiteral("error")) && M.value(QStringLiteral("id")).isNull();
    });
    // -32700 is a parse error and -32600 an invalid request. Either is accepted for each frame, so
    // the row does not pin which of the two the server picks.
    EXPECT_TRUE(Code(Answer) == -32700 || Code(Answer) == -32600) << Text(Answer).toStdString();
  }
  // An error of 0 stands for a result, by the way Code reads an answer. -32601 is an unknown
  // method, -32602 invalid parameters: here a document that was never opened and does not exist.
  const struct {
    QString Method;
    QJsonObject Params;
    int Error;
  } Cases[] = {
      {"workspace/symbol", {{"query", ""}}, 0},
      {"textDocument/notThere", {}, -32601},
      {"textDocument/definition", TLspClient::At(QStringLiteral("file:///nowhere/x.y"), 0, 0),
       -32602},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Method.toStdString());
    EXPECT_EQ(Code(Client.Call(Case.Method, Case.Params)), Case.Error);
  }
  // A request cancelled before it is served is answered as cancelled; an unknown notification
  // is dropped without an answer.
  Client.Notify(QStringLiteral("$/cancelRequest"), QJsonObject{{QStringLiteral("id"), 900}});
  // Sent between the cancellation and its request, so the request also shows that the unknown
  // notification did not disturb the stream.
  Client.Notify(QStringLiteral("custom/whatever"));
  Client.Send(TLspClient::RequestMessage(900, QStringLiteral("workspace/symbol"), QJsonObject{}));
  EXPECT_EQ(Code(Client.Response(900)), -32800);
  // A default QJsonValue is null and differs from undefined, so this fails for an answer without a
  // result as well as for one with another value.
  EXPECT_EQ(Client.Call(QStringLiteral("shutdown")).value(QStringLiteral("result")), QJsonValue());
  // After shutdown a request is refused as invalid, -32600, while the exit notification that
  // follows is still obeyed and gives status 0.
  EXPECT_EQ(Code(Client.Call(QStringLiteral("workspace/symbol"), QJsonObject{})), -32600);
  Client.Notify(QStringLiteral("exit"));
  EXPECT_EQ(Client.ExitStatus(), 0);
  // Nothing may be left over, such as an answer to one of the notifications. front() is reached
  // only when the check fails, since the streamed text is evaluated just then, and the list is not
  // empty in that case.
  EXPECT_TRUE(Client.Messages().empty()) << Text(Client.Messages().front()).toStdString();
}

// The generator's messages and the conflicts land on their characters; nothing is written
// beside the sources.
TEST_F(LspProtocol, DiagnosticsOfTheBrokenSamples) {
  // Columns can be counted from the texts: in "expr : expr + NUM" the "+" is at 12. In astral.y
  // the character outside the basic plane takes two units, 8 and 9, the accented one takes 10, and
  // the "+" comes at 14. The range of broken.l is empty, at the end of its 18-character line.
  const struct {
    const char* Name;
    QByteArray Text;
    QJsonObject Range;
    int Severity;
    // The beginning of the message: the rest, such as a state number, is left open.
    const char* Message;
    const char* Related;  // the first related information's message, or ""
  } Cases[] = {
      {"broken.y", "%token NUM\n%%\nexpr : expr + NUM\n     | NUM ;\n", Range(2, 12, 13), 1,
       "error in rule", ""},
      // The model's cause of the generator's error: the class left open.
      {"broken.l", "%%\n[0-9+   return(1);\n", Range(1, 18, 18), 1, "syntax error",
       "this pattern cannot be read: the character class [ is not closed"},
      // After a tab, a character outside the basic plane and a non-ASCII one: UTF-16 columns.
      {"astral.y", "%token NUM\n%%\ne :\te /*\xf0\x9f\x98\x80\xc3\xa9*/ + NUM\n  | NUM ;\n",
       Range(2, 14, 15), 1, "error in rule", ""},
      {"conflicts.y", "%token NUM\n%%\ne : e '+' e | NUM ;\n", Range(2, 4, 5), 2,
       "shift/reduce conflict in state", "e : e '+' e"},
  };
  TLspClient Client;
  Client.Initialize();
  // All documents are opened before an answer is awaited, with an empty language id, so the
  // messages must be right without the client naming the language.
  for (const auto& Case : Cases)
    Client.Open(TLspClient::Uri(Write(Case.Name, Case.Text)), "", Case.Text);
  // Taken after the sources are written and compared after the last answer, so that a generator's
  // output left beside them would show as a new name.
  const QStringList Before = Entries();
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString Uri = TLspClient::Uri(Work.filePath(Case.Name));
    const QJsonArray Diagnostics = Client.Diagnostics(Uri);
    // A sample may have more than one diagnostic. The one whose message begins as the row says is
    // kept, the last if several do.
    QJsonObject Found;
    for (const QJsonValue& D : Diagnostics)
      if (D[QStringLiteral("message")].toString().startsWith(Case.Message)) Found = D.toObject();
    ASSERT_FALSE(Found.isEmpty()) << Text(Diagnostics).toStdString();
    EXPECT_EQ(Found[QStringLiteral("range")].toObject(), Case.Range) << Text(Found).toStdString();
    EXPECT_EQ(Found[QStringLiteral("severity")].toInt(), Case.Severity);
    const QJsonArray Related = Found[QStringLiteral("relatedInformation")].toArray();
    // Tests the first character: a row with "" demands that there be no related information at
    // all, not that it be ignored.
    if (*Case.Related) {
      ASSERT_FALSE(Related.isEmpty());
      EXPECT_EQ(Related[0][QStringLiteral("message")].toString(), Case.Related);
      EXPECT_EQ(Related[0][QStringLiteral("location")][QStringLiteral("uri")].toString(), Uri);
    } else {
      EXPECT_TRUE(Related.isEmpty());
    }
  }
  EXPECT_EQ(Entries(), Before);
}

// The pair calc.y and calclex.l: definition, references and a rename across both, the
// scanner's checks made again when the grammar changes.
TEST_F(LspProtocol, AcrossTheScannerAndItsGrammar) {
  // The two golden files are copied into one folder under their own names, because the server has
  // to find the partner of a source on disk.
  const QString Grammar = TLspClient::Uri(CopyGolden(QStringLiteral("calc.y")));
  const QString Scanner = TLspClient::Uri(CopyGolden(QStringLiteral("calclex.l")));
  QFile LexFile(Golden(QStringLiteral("calclex.l")));
  ASSERT_TRUE(LexFile.open(QIODevice::ReadOnly));
  const QString LexText = QString::fromUtf8(LexFile.readAll());
  QFile YaccFile(Golden(QStringLiteral("calc.y")));
  ASSERT_TRUE(YaccFile.open(QIODevice::ReadOnly));
  const QString YaccText = QString::fromUtf8(YaccFile.readAll());
  // The places: "%token <Real> NUM" and the scanner's "return(NUM)".
  const int DeclLine =
      static_cast<int>(YaccText.left(YaccText.indexOf("%token <Real> NUM")).count('\n'));
  // Lines and columns are worked out from the text, not written down, so the golden files may gain
  // lines without breaking this test.
  const qsizetype ReturnAt = LexText.indexOf(QStringLiteral("return(NUM)"));
  const int ReturnLine = static_cast<int>(LexText.left(ReturnAt).count('\n'));
  // The column of the N in "return(NUM)": the distance from the last newline, plus the 7
  // characters of "return(". On the first line lastIndexOf gives -1 and the formula still holds,
  // as ReturnAt + 1 - 1.
  const int ReturnColumn = static_cast<int>(ReturnAt - LexText.lastIndexOf('\n', ReturnAt) - 1) + 7;

  TLspClient Client;
  Client.Initialize();
  // Only the scanner is opened, so the definition below has to be looked up in a grammar the
  // client never sent.
  Client.Open(Scanner, QStringLiteral("lex"), LexText.toUtf8());
  // The grammar is not open: the pair is read from disk.
  const QJsonValue Definition =
      Client.Result(QStringLiteral("textDocument/definition"),
                    TLspClient::At(Scanner, ReturnLine, ReturnColumn + 1));
  EXPECT_EQ(Definition[QStringLiteral("uri")].toString(), Grammar);
  // In "%token <Real> NUM" the name starts at 14, after the 6 characters of %token, a blank, the 6
  // of <Real> and another blank, and ends before 17.
  EXPECT_EQ(Definition[QStringLiteral("range")].toObject(), Range(DeclLine, 14, 17));

  Client.Open(Grammar, QStringLiteral("yacc"), YaccText.toUtf8());
  // Column 15 is the U of NUM, so the position is inside the word and not at its edge.
  QJsonObject Params = TLspClient::At(Grammar, DeclLine, 15);
  Params.insert(QStringLiteral("context"),
                QJsonObject{{QStringLiteral("includeDeclaration"), true}});
  const QJsonArray References =
      Client.Result(QStringLiteral("textDocument/references"), Params).toArray();
  // Counts the references by document. The list may be in any order.
  int InScanner = 0;
  for (const QJsonValue& R : References)
    InScanner += R[QStringLiteral("uri")].toString() == Scanner;
  // Just the return(NUM) counts in the scanner. Its own definition NUM has the same spelling and
  // would raise the number if the two symbols were mixed up.
  EXPECT_EQ(InScanner, 1) << Text(References).toStdString();
  // At least three: the declaration, the scanner's return and one use in the grammar.
  EXPECT_GT(References.size(), 2);

  // Rename NUM, the token: the scanner's definition NUM and its {NUM} are another symbol and
  // stay.
  const QJsonValue Prepared = Client.Result(QStringLiteral("textDocument/prepareRename"),
                                            TLspClient::At(Grammar, DeclLine, 15));
  EXPECT_EQ(Prepared[QStringLiteral("placeholder")].toString(), "NUM");
  // Built anew from the position, since Params still holds the context that belongs to the
  // references request.
  QJsonObject RenameParams = TLspClient::At(Grammar, DeclLine, 15);
  RenameParams.insert(QStringLiteral("newName"), QStringLiteral("NUMBER"));
  const QJsonObject Changes =
      Client.Result(QStringLiteral("textDocument/rename"), RenameParams)[QStringLiteral("changes")]
          .toObject();
  // The edits are grouped by document uri. Both documents must be there, and no third, before each
  // list is applied to its text.
  ASSERT_EQ(Changes.keys().size(), 2);
  const QString NewLex = Applied(LexText, Changes[Scanner].toArray());
  const QString NewYacc = Applied(YaccText, Changes[Grammar].toArray());
  // The expected text is made by replacing the whole call, so {NUM} and the definition NUM have to
  // come through the rename unchanged.
  QString ExpectedLex = LexText;
  ExpectedLex.replace(QStringLiteral("return(NUM)"), QStringLiteral("return(NUMBER)"));
  EXPECT_EQ(NewLex, ExpectedLex);
  // As many NUMBERs afterwards as there were NUMs before. The word boundaries keep longer names
  // that contain NUM out of the count.
  EXPECT_EQ(NewYacc.count(QStringLiteral("NUMBER")),
            YaccText.count(QRegularExpression("\\bNUM\\b")));
  EXPECT_FALSE(NewYacc.contains(QRegularExpression("\\bNUM\\b")));
  // The refused names: one that starts with a digit, one that is already a token of the grammar,
  // and an empty one. -32803 is the protocol's "request failed": the request is well formed but
  // cannot be carried out.
  const struct {
    const char* Name;
    int Error;
  } Names[] = {{"9lives", -32803}, {"LETTER", -32803}, {"", -32803}};
  for (const auto& Bad : Names) {
    // insert overwrites the previous newName, so the same parameters serve for each name.
    RenameParams.insert(QStringLiteral("newName"), QString::fromLatin1(Bad.Name));
    EXPECT_EQ(Code(Client.Call(QStringLiteral("textDocument/rename"), RenameParams)), Bad.Error)
        << Bad.Name;
  }

  // A token the grammar does not declare is the scanner's fault; declaring it in the grammar's
  // buffer (not on disk) checks the scanner again.
  QString Broken = LexText;
  // The change is sent without a range, which in the protocol replaces the whole document by the
  // text.
  Broken.replace(QStringLiteral("return(NUM)"), QStringLiteral("return(NUMERAL)"));
  Client.Notify(
      QStringLiteral("textDocument/didChange"),
      QJsonObject{{QStringLiteral("textDocument"),
                   QJsonObject{{QStringLiteral("uri"), Scanner}, {QStringLiteral("version"), 2}}},
                  {QStringLiteral("contentChanges"),
                   QJsonArray{QJsonObject{{QStringLiteral("text"), Broken}}}}});
  // Looks for the name anywhere in a message, so the wording is left free.
  const auto HasUnknown = [](const QJsonArray& Diagnostics) {
    for (const QJsonValue& D : Diagnostics)
      if (D[QStringLiteral("message")].toString().contains(QStringLiteral("NUMERAL"))) return true;
    return false;
  };
  // Shows first that the fault is reported. Without this the check after the grammar's change
  // could pass although nothing had been rechecked.
  EXPECT_TRUE(HasUnknown(Client.Diagnostics(Scanner, 2)));
  Client.Notify(
      QStringLiteral("textDocument/didChange"),
      QJsonObject{{QStringLiteral("textDocument"),
                   QJsonObject{{QStringLiteral("uri"), Grammar}, {QStringLiteral("version"), 2}}},
                  {QStringLiteral("contentChanges"),
                   QJsonArray{QJsonObject{{QStringLiteral("range"), Range(DeclLine, 0, 0)},
                                          {QStringLiteral("text"), "%token NUMERAL\n"}}}}});
  // The scanner's version is still 2: its diagnostics come again, without the fault.
  Client.Messages().clear();
  // Publications received before the grammar's change carry the same version 2 and could be taken
  // for the new one, which is why the list is emptied just before.
  EXPECT_FALSE(HasUnknown(Client.Diagnostics(Scanner, 2)));
}

// Positions in UTF-16 by default and in UTF-8 when the client offers it, on a line with a tab,
// a character outside the basic plane and a non-ASCII one; an edit in those units.
TEST_F(LspProtocol, PositionEncodings) {
  // Column of PLUS in UTF-16: the comment opens at 11, the first special character takes 14 and
  // 15, the second 16, and PLUS starts at 21. In UTF-8 they take 4 and 2 bytes instead of 2 and 1
  // units, 3 more in all, which gives 24.
  const QByteArray Source =
      "%token\tNUM /* \xf0\x9f\x98\x80\xc3\xa9 */ PLUS\n%%\ne : NUM PLUS e | NUM ;\n";
  // An encoding the server does not choose, utf-32 here, falls back to utf-16, the protocol's
  // default, which the client always understands.
  const struct {
    const char* Offered;
    const char* Chosen;
    int PlusColumn;   // of PLUS on the first line
    int ErrorColumn;  // of the stray "+" the generator reports in Broken
  } Cases[] = {{"", "utf-16", 21, 14}, {"utf-8", "utf-8", 24, 17}, {"utf-32", "utf-16", 21, 14}};
  // The same two characters stand before the stray "+", so its column also moves by 3, from 14 to
  // 17.
  const QByteArray Broken =
      "%token NUM\n%%\ne :\te /*\xf0\x9f\x98\x80\xc3\xa9*/ + NUM\n  | NUM ;\n";
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Offered);
    // The encoding is agreed once, in initialize, so each row needs a server of its own.
    TLspClient Client;
    QJsonObject Capabilities;
    // The first row sends no encodings at all, as a client does that does not know the setting.
    // The others list utf-16 behind their own offer.
    if (*Case.Offered)
      Capabilities.insert(
          QStringLiteral("general"),
          QJsonObject{{QStringLiteral("positionEncodings"),
                       QJsonArray{QString::fromLatin1(Case.Offered), QStringLiteral("utf-16")}}});
    const QJsonObject Init = Client.Initialize(Capabilities);
    EXPECT_EQ(Init[QStringLiteral("capabilities")][QStringLiteral("positionEncoding")].toString(),
              Case.Chosen);
    // The generator's byte column in the client's unit.
    Client.Open(QStringLiteral("untitled:broken"), QStringLiteral("yacc"), Broken);
    const QJsonArray Diagnostics = Client.Diagnostics(QStringLiteral("untitled:broken"));
    // Exactly one: the generator's error must not be accompanied by a second diagnostic at a
    // differently counted column.
    ASSERT_EQ(Diagnostics.size(), 1) << Text(Diagnostics).toStdString();
    EXPECT_EQ(Diagnostics[0][QStringLiteral("range")].toObject(),
              Range(2, Case.ErrorColumn, Case.ErrorColumn + 1));
    const QString Uri = QStringLiteral("file:///nowhere/enc.y");
    // This document exists only in the server's memory. In its third line PLUS is at 8 to 11, so
    // the request at column 9 hits it in either unit: that line is plain ASCII, and only the
    // answer depends on the encoding.
    Client.Open(Uri, QStringLiteral("yacc"), Source);
    const QJsonValue Definition =
        Client.Result(QStringLiteral("textDocument/definition"), TLspClient::At(Uri, 2, 9));
    EXPECT_EQ(Definition[QStringLiteral("range")].toObject(),
              Range(0, Case.PlusColumn, Case.PlusColumn + 4));
    // Typing "X" before PLUS, at the client's column.
    Client.Notify(
        QStringLiteral("textDocument/didChange"),
        QJsonObject{{QStringLiteral("textDocument"),
                     QJsonObject{{QStringLiteral("uri"), Uri}, {QStringLiteral("version"), 2}}},
                    {QStringLiteral("contentChanges"),
                     QJsonArray{QJsonObject{
                         {QStringLiteral("range"), Range(0, Case.PlusColumn, Case.PlusColumn)},
                         {QStringLiteral("text"), "X"}}}}});
    const QJsonValue Prepared = Client.Result(QStringLiteral("textDocument/prepareRename"),
                                              TLspClient::At(Uri, 0, Case.PlusColumn + 1));
    // The inserted X has to become part of the name. A column converted wrongly would put it in
    // the comment or inside PLUS, and the name or its range would differ.
    EXPECT_EQ(Prepared[QStringLiteral("placeholder")].toString(), "XPLUS");
    EXPECT_EQ(Prepared[QStringLiteral("range")].toObject(),
              Range(0, Case.PlusColumn, Case.PlusColumn + 5));
  }
}

// The other requests on the pair, one row each: what the answer must hold.
TEST_F(LspProtocol, NavigationAndEditingRequests) {
  const QString Grammar = TLspClient::Uri(CopyGolden(QStringLiteral("calc.y")));
  const QString Scanner = TLspClient::Uri(CopyGolden(QStringLiteral("calclex.l")));
  TLspClient Client;
  Client.Initialize();
  Client.OpenFile(Work.filePath(QStringLiteral("calc.y")));
  Client.OpenFile(Work.filePath(QStringLiteral("calclex.l")));

  // The helper that builds positions is used for whole-document requests too. They need just the
  // textDocument part of it.
  const QJsonArray Symbols =
      Client.Result(QStringLiteral("textDocument/documentSymbol"), TLspClient::At(Grammar, 0, 0))
          .toArray();
  QStringList Top;
  for (const QJsonValue& S : Symbols) Top << S[QStringLiteral("name")].toString();
  // The names are compared in order, so the sections must come as they stand in the source.
  EXPECT_EQ(Top, QStringList({"declarations", "rules", "code"}));
  // Every selection lies inside its range, every child inside its parent.
  const auto Before = [](const QJsonObject& A, const QJsonObject& B) {
    // Also true for equal positions, so this reads "not after". Lines decide first, characters
    // only on the same line.
    return A[QStringLiteral("line")].toInt() < B[QStringLiteral("line")].toInt() ||
           (A[QStringLiteral("line")] == B[QStringLiteral("line")] &&
            A[QStringLiteral("character")].toInt() <= B[QStringLiteral("character")].toInt());
  };
  // Shared borders count as inside, as a selection may begin where its range begins.
  const auto Inside = [&](const QJsonObject& Inner, const QJsonObject& Outer) {
    return Before(Outer[QStringLiteral("start")].toObject(),
                  Inner[QStringLiteral("start")].toObject()) &&
           Before(Inner[QStringLiteral("end")].toObject(), Outer[QStringLiteral("end")].toObject());
  };
  // Counts what the loops have seen, so that an outline without children cannot pass by checking
  // nothing.
  int Children = 0;
  for (const QJsonValue& Section : Symbols) {
    for (const QJsonValue& Child : Section[QStringLiteral("children")].toArray()) {
      ++Children;
      EXPECT_TRUE(Inside(Child[QStringLiteral("selectionRange")].toObject(),
                         Child[QStringLiteral("range")].toObject()))
          << Text(Child).toStdString();
      EXPECT_TRUE(Inside(Child[QStringLiteral("range")].toObject(),
                         Section[QStringLiteral("range")].toObject()))
          << Text(Child).toStdString();
    }
  }
  EXPECT_GT(Children, 10);

  const QJsonArray Folds =
      Client.Result(QStringLiteral("textDocument/foldingRange"), TLspClient::At(Grammar, 0, 0))
          .toArray();
  // A list without folds would make the loop below pass unseen. Each fold must span at least two
  // lines, as one inside a single line hides nothing.
  EXPECT_FALSE(Folds.isEmpty());
  for (const QJsonValue& F : Folds)
    EXPECT_LT(F[QStringLiteral("startLine")].toInt(), F[QStringLiteral("endLine")].toInt());

  // workspace/symbol finds NUM the token in the grammar and NUM the definition in the scanner.
  QSet<QString> Where;
  for (const QJsonValue& S :
       Client.Result(QStringLiteral("workspace/symbol"), QJsonObject{{"query", "nu"}}).toArray())
    if (S[QStringLiteral("name")] == QStringLiteral("NUM"))
      Where << S[QStringLiteral("location")][QStringLiteral("uri")].toString();
  // The query "nu" is in lower case, so the search has to ignore case. Being a set, this ignores
  // repeated hits in one document but not a hit in a third.
  EXPECT_EQ(Where, QSet<QString>({Grammar, Scanner}));

  // Hover on the token names its declaration and the scanner that returns it.
  const QJsonValue Hover =
      Client.Result(QStringLiteral("textDocument/hover"), TLspClient::At(Grammar, 11, 15));
  const QString Shown = Hover[QStringLiteral("contents")][QStringLiteral("value")].toString();
  EXPECT_TRUE(Shown.startsWith(QStringLiteral("**token** `NUM`"))) << Shown.toStdString();
  EXPECT_TRUE(Shown.contains(QStringLiteral("returned in calclex.l"))) << Shown.toStdString();
  // Where there is nothing to explain the answer is a null result, not an error.
  EXPECT_TRUE(
      Client.Result(QStringLiteral("textDocument/hover"), TLspClient::At(Grammar, 0, 0)).isNull());

  const QJsonArray Highlights =
      Client
          .Result(QStringLiteral("textDocument/documentHighlight"), TLspClient::At(Grammar, 11, 15))
          .toArray();
  ASSERT_FALSE(Highlights.isEmpty());
  EXPECT_EQ(Highlights[0][QStringLiteral("kind")].toInt(), 3);  // the declaration writes
  // The declaration comes first in the list, with just the name in its range and not the whole
  // %token line.
  EXPECT_EQ(Highlights[0][QStringLiteral("range")].toObject(), Range(11, 14, 17));

  // Completion: a directive after "%", the grammar's tokens in a scanner's action, the
  // scanner's definitions after "{".
  const auto Labels = [&Client](const QString& Uri, int Line, int Character,
                                const QString& Insert) {
    // Types Insert at the position and asks for completion just behind it. The text stays in the
    // document: the scanner's second call finds the earlier "LE" and turns it into "{LE", asking
    // between the brace and the L. The version stays at 9 in each call.
    Client.Notify(
        QStringLiteral("textDocument/didChange"),
        QJsonObject{
            {QStringLiteral("textDocument"),
             QJsonObject{{QStringLiteral("uri"), Uri}, {QStringLiteral("version"), 9}}},
            {QStringLiteral("contentChanges"),
             QJsonArray{QJsonObject{{QStringLiteral("range"), Range(Line, Character, Character)},
                                    {QStringLiteral("text"), Insert}}}}});
    QStringList Found;
    for (const QJsonValue& Item :
         Client
             .Result(QStringLiteral("textDocument/completion"),
                     TLspClient::At(
                         Uri, Line,
                         Character + static_cast<int>(Insert.size())))[QStringLiteral("items")]
             .toArray())
      Found << Item[QStringLiteral("label")].toString();
    return Found;
  };
  // An exact list: what does not go on from "%to" must be filtered out by the server.
  EXPECT_EQ(Labels(Grammar, 0, 0, QStringLiteral("%to")), QStringList({"%token"}));
  const QStringList InAction = Labels(Scanner, 0, 0, QStringLiteral("LE"));
  EXPECT_TRUE(InAction.contains(QStringLiteral("LETTER"))) << InAction.join(' ').toStdString();
  // The prefix matches names of different lengths. Only membership is checked, since other names
  // may begin with LE as well.
  EXPECT_TRUE(InAction.contains(QStringLiteral("LET")));
  // An exact list in alphabetical order, made of the scanner's own definitions with none of the
  // grammar's tokens.
  EXPECT_EQ(Labels(Scanner, 0, 0, QStringLiteral("{")), QStringList({"D", "L", "NUM"}));
}

// The quick fixes of the model's checks: the diagnostic sent back gets an edit, in the grammar
// also when the fault is the scanner's.
TEST_F(LspProtocol, CodeActionsMendTheirDiagnostics) {
  // The grammar includes gl.pas, the scanner's name with the Pascal suffix. The second case relies
  // on the two being taken as a pair.
  const QByteArray GrammarText = "%token NUM\n%%\ne : NUM PLUS ;\n%%\n{$I gl.pas}\n";
  const QByteArray ScannerText = "%%\n[0-9]+ return(NUM);\n[a-z]+ return(WORD);\n";
  const QString Grammar = TLspClient::Uri(Write(QStringLiteral("g.y"), GrammarText));
  const QString Scanner = TLspClient::Uri(Write(QStringLiteral("gl.l"), ScannerText));
  TLspClient Client;
  Client.Initialize();
  Client.Open(Grammar, QStringLiteral("yacc"), GrammarText);
  Client.Open(Scanner, QStringLiteral("lex"), ScannerText);
  // No edit is sent back to the server, so both rows start from the original grammar: the second
  // result declares WORD but still not PLUS.
  const struct {
    QString Uri;
    const char* Code;
    const char* Title;
    QString Edited;  // the document the fix edits
    QByteArray Before;
    const char* After;
  } Cases[] = {
      {Grammar, "undeclared", "Declare PLUS as a token", Grammar, GrammarText,
       "%token NUM\n%token PLUS\n%%\ne : NUM PLUS ;\n%%\n{$I gl.pas}\n"},
      {Scanner, "unknown-token", "Declare WORD in g.y", Grammar, GrammarText,
       "%token NUM\n%token WORD\n%%\ne : NUM PLUS ;\n%%\n{$I gl.pas}\n"},
  };
  // The diagnostics of both documents are collected before the first case, and the cases read them
  // from here.
  std::map<QString, QJsonArray> Published;
  for (const QString& Uri : {Grammar, Scanner}) Published[Uri] = Client.Diagnostics(Uri);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Code);
    // Holds the published diagnostics as they came, because the client sends them back unchanged
    // and the server has to recognise its own.
    QJsonArray Wanted;
    for (const QJsonValue& D : Published[Case.Uri])
      if (D[QStringLiteral("code")] == QLatin1String(Case.Code)) Wanted.append(D);
    ASSERT_EQ(Wanted.size(), 1) << Text(Published[Case.Uri]).toStdString();
    const QJsonArray Actions =
        Client
            .Result(QStringLiteral("textDocument/codeAction"),
                    QJsonObject{{QStringLiteral("textDocument"),
                                 QJsonObject{{QStringLiteral("uri"), Case.Uri}}},
                                {QStringLiteral("range"), Wanted[0][QStringLiteral("range")]},
                                {QStringLiteral("context"),
                                 QJsonObject{{QStringLiteral("diagnostics"), Wanted}}}})
            .toArray();
    // The first fix is the one wanted (an undeclared symbol may also get a rule).
    ASSERT_GE(Actions.size(), 1) << Text(Actions).toStdString();
    EXPECT_EQ(Actions[0][QStringLiteral("title")].toString(), Case.Title);
    EXPECT_EQ(Actions[0][QStringLiteral("kind")].toString(), "quickfix");
    const QJsonObject Changes =
        Actions[0][QStringLiteral("edit")][QStringLiteral("changes")].toObject();
    // One document and no other: for the unknown token the diagnostic is in the scanner, while the
    // edit must be in the grammar.
    ASSERT_EQ(Changes.keys(), QStringList{Case.Edited});
    // The complete text is compared, so the place of the new %token line counts as much as its
    // wording.
    EXPECT_EQ(Applied(QString::fromUtf8(Case.Before), Changes[Case.Edited].toArray()), Case.After);
  }
}

// Every request with parameters of the wrong shape gets an answer, a result or an error, and the
// server goes on: no crash on a missing position, a string for a number, a range backwards.
TEST_F(LspProtocol, MalformedParametersAreAnswered) {
  TLspClient Client;
  Client.Initialize();
  const QString Uri = QStringLiteral("file:///nowhere/shape.y");
  Client.Open(Uri, QStringLiteral("yacc"), "%token A\n%%\ne : A ;\n");
  const QJsonObject Document{{QStringLiteral("uri"), Uri}};
  const QJsonValue Shapes[] = {
      QJsonValue(),
      QJsonObject{},
      QJsonObject{{"textDocument", 5}},
      QJsonObject{{"textDocument", Document}},
      QJsonObject{{"textDocument", Document}, {"position", "here"}},
      QJsonObject{{"textDocument", Document},
                  {"position", QJsonObject{{"line", -7}, {"character", -1}}}},
      QJsonObject{{"textDocument", Document},
                  {"position", QJsonObject{{"line", 2000000000}, {"character", 2000000000}}},
                  {"newName", 12},
                  {"context", "none"}},
      QJsonObject{
          {"textDocument", Document},
          {"range", Range(2, 9, 0, 0)},
          {"context",
           QJsonObject{{"diagnostics", QJsonArray{1, "x", QJsonObject{{"code", "undeclared"}}}}}}},
      QJsonArray{1, 2},
  };
  const char* Methods[] = {"textDocument/definition",
                           "textDocument/references",
                           "textDocument/documentHighlight",
                           "textDocument/documentSymbol",
                           "textDocument/foldingRange",
                           "textDocument/hover",
                           "textDocument/completion",
                           "textDocument/prepareRename",
                           "textDocument/rename",
                           "textDocument/semanticTokens/full",
                           "textDocument/codeAction",
                           "workspace/symbol"};
  // Every method meets every shape, also those with members it does not use. Call waits for each
  // answer, so a crash shows at the pair that caused it.
  for (const char* Method : Methods)
    for (const QJsonValue& Params : Shapes) {
      SCOPED_TRACE(std::string(Method) + " " + Text(Params).toStdString());
      const QJsonObject Answer = Client.Call(QString::fromLatin1(Method), Params);
      // Which of the two it is stays open, because the same shape can be complete for one method
      // and not for another.
      EXPECT_TRUE(Answer.contains(QStringLiteral("result")) ||
                  Answer.contains(QStringLiteral("error")));
    }
  // Notifications of the wrong shape change nothing that can be seen, and are not answered.
  for (const char* Method :
       {"textDocument/didOpen", "textDocument/didChange", "textDocument/didClose"})
    for (const QJsonValue& Params : Shapes) Client.Notify(QString::fromLatin1(Method), Params);
  // The envelope is right here and the faults sit in the single changes: a backwards range with a
  // number as text, and a string as range.
  Client.Notify(QStringLiteral("textDocument/didChange"),
                QJsonObject{{"textDocument", Document},
                            {"contentChanges",
                             QJsonArray{QJsonObject{{"range", Range(5, 3, 0, 1)}, {"text", 7}},
                                        QJsonObject{{"range", "all"}, {"text", "x"}}}}});
  // Notifications have no answers, so a request sent after them shows that the server got through
  // them all.
  EXPECT_TRUE(Client.Call(QStringLiteral("workspace/symbol"), QJsonObject{})
                  .contains(QStringLiteral("result")));
  EXPECT_EQ(Client.Call(QStringLiteral("shutdown")).value(QStringLiteral("result")), QJsonValue());
  Client.Notify(QStringLiteral("exit"));
  EXPECT_EQ(Client.ExitStatus(), 0);
}

// The grammar corpus: a real Pascal pair (pas.y includes paslex.pas), and every source opened
// at once in place: each is checked (a few at a time), nothing is written beside it, and its
// outline, folds and tokens hold together.
TEST_F(LspProtocol, TheCorpus) {
  const QString Corpus = QStringLiteral(ZARN_CORPUS_DIR);
  // The corpus is optional: without it the test is reported as skipped, not as failed.
  if (!QFile::exists(Corpus + QStringLiteral("/yacc/tply-pas.y"))) GTEST_SKIP() << "no corpus";
  // The pair is copied under the names by which the sources refer to each other: the grammar
  // includes paslex.pas, so the scanner has to be called paslex.l.
  ASSERT_TRUE(QFile::copy(Corpus + QStringLiteral("/yacc/tply-pas.y"),
                          Work.filePath(QStringLiteral("pas.y"))));
  ASSERT_TRUE(QFile::copy(Corpus + QStringLiteral("/lex/tply-paslex.l"),
                          Work.filePath(QStringLiteral("paslex.l"))));
  TLspClient Client;
  Client.Initialize();
  const QString Grammar = TLspClient::Uri(Work.filePath(QStringLiteral("pas.y")));
  const QString Scanner = TLspClient::Uri(Work.filePath(QStringLiteral("paslex.l")));
  Client.OpenFile(Work.filePath(QStringLiteral("paslex.l")));
  QFile LexFile(Work.filePath(QStringLiteral("paslex.l")));
  ASSERT_TRUE(LexFile.open(QIODevice::ReadOnly));
  const QString Lex = QString::fromUtf8(LexFile.readAll());
  const qsizetype Return = Lex.indexOf(QStringLiteral("return(ASSIGNMENT)"));
  const int Line = static_cast<int>(Lex.left(Return).count(QLatin1Char('\n')));
  // "return(" has 7 characters, so adding 8 lands on the second letter of ASSIGNMENT, inside the
  // word.
  const int Column = static_cast<int>(Return - Lex.lastIndexOf(QLatin1Char('\n'), Return) - 1) + 8;
  const QJsonValue Definition = Client.Result(QStringLiteral("textDocument/definition"),
                                              TLspClient::At(Scanner, Line, Column));
  EXPECT_EQ(Definition[QStringLiteral("uri")].toString(), Grammar)
      << Text(Definition).toStdString();

  QStringList Sources;
  for (const char* Folder : {"/yacc", "/lex"})
    for (const QString& Name : QDir(Corpus + QLatin1String(Folder)).entryList(QDir::Files))
      Sources << Corpus + QLatin1String(Folder) + QLatin1Char('/') + Name;
  // Lists both folders with their hidden names. The sources are opened where they are, so this is
  // what shows a file left behind.
  const auto Listing = [&Corpus] {
    return QDir(Corpus + QStringLiteral("/yacc")).entryList(QDir::AllEntries | QDir::Hidden) +
           QDir(Corpus + QStringLiteral("/lex")).entryList(QDir::AllEntries | QDir::Hidden);
  };
  const QStringList Before = Listing();
  // Everything is opened before the first result is awaited, so the checks of all sources compete
  // while the requests below are served.
  for (const QString& Path : Sources) Client.OpenFile(Path);
  for (const QString& Path : Sources) {
    SCOPED_TRACE(Path.toStdString());
    const QString Uri = TLspClient::Uri(Path);
    // The result is dropped: that diagnostics are published for each source is what matters here,
    // not what they say.
    Client.Diagnostics(Uri, -1, 120000);
    // One more than the number of newlines, so that the empty line behind the last newline counts:
    // "a\nb\n" gives 3 and its last valid line is 2. An empty file gives 0.
    const int Lines = static_cast<int>(QFileInfo(Path).size() > 0 ? 1 : 0) + [&Path] {
      QFile File(Path);
      File.open(QIODevice::ReadOnly);
      return static_cast<int>(File.readAll().count('\n'));
    }();
    const QJsonObject Document{
        {QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), Uri}}}};
    int Checked = 0;
    for (const QJsonValue& Section :
         Client.Result(QStringLiteral("textDocument/documentSymbol"), Document).toArray())
      for (const QJsonValue& Symbol : Section[QStringLiteral("children")].toArray()) {
        const QJsonObject Selection = Symbol[QStringLiteral("selectionRange")].toObject();
        // Checked for every symbol, before the line below leaves out the ones that are no rules or
        // are past the limit.
        EXPECT_LT(
            Symbol[QStringLiteral("range")][QStringLiteral("end")][QStringLiteral("line")].toInt(),
            Lines);
        // 12 is the protocol's symbol kind for a function, which the outline uses for rules. At
        // most 20 per source are followed, to keep the number of requests in bounds.
        if (Symbol[QStringLiteral("kind")].toInt() != 12 || Checked >= 20) continue;
        // A rule's left side leads to a definition of its own name, in the same source.
        const QJsonObject Start = Selection[QStringLiteral("start")].toObject();
        const QJsonValue Found =
            Client.Result(QStringLiteral("textDocument/definition"),
                          TLspClient::At(Uri, Start[QStringLiteral("line")].toInt(),
                                         Start[QStringLiteral("character")].toInt()));
        EXPECT_EQ(Found[QStringLiteral("uri")].toString(), Uri) << Text(Symbol).toStdString();
        ++Checked;
      }
    for (const QJsonValue& Fold :
         Client.Result(QStringLiteral("textDocument/foldingRange"), Document).toArray())
      EXPECT_TRUE(Fold[QStringLiteral("startLine")].toInt() <
                      Fold[QStringLiteral("endLine")].toInt() &&
                  Fold[QStringLiteral("endLine")].toInt() < Lines);
    const QJsonArray Data = Client
                                .Result(QStringLiteral("textDocument/semanticTokens/full"),
                                        Document)[QStringLiteral("data")]
                                .toArray();
    // Each token is five numbers: line step, character step, length, type and modifiers.
    EXPECT_EQ(Data.size() % 5, 0);
    EXPECT_GT(Data.size(), 0);
    int TokenLine = 0;
    for (qsizetype I = 0; I + 4 < Data.size(); I += 5) {
      // Lines are sent as steps from the token before, so adding them up gives the real line, and
      // after the loop the line of the last token. A negative step would mean tokens out of order.
      TokenLine += Data[I].toInt();
      EXPECT_TRUE(Data[I].toInt() >= 0 && Data[I + 1].toInt() >= 0 && Data[I + 2].toInt() > 0);
    }
    EXPECT_LT(TokenLine, Lines);
  }
  EXPECT_EQ(Listing(), Before);
}

// A cancellation is heard as soon as it arrives: a request still queued behind slow ones is
// answered as cancelled, the ones before it are served.
TEST_F(LspProtocol, CancelledWhileQueued) {
  TLspClient Client;
  Client.Initialize();
  QByteArray Source = "%token A B\n%%\n";
  // The size makes each answer slow enough that the later requests are still waiting when the
  // cancellation comes in.
  for (int Line = 0; Line < 20000; ++Line) Source += "e : A B e 'x' { $$ := $1; } ;\n";
  const QString Uri = QStringLiteral("untitled:slow");
  Client.Open(Uri, QStringLiteral("yacc"), Source);
  const QJsonObject Params{
      {QStringLiteral("textDocument"), QJsonObject{{QStringLiteral("uri"), Uri}}}};
  // Requests and cancellation go out as one block. The server must read on past the queued
  // requests to see the cancellation in time, not take one message after another.
  QByteArray Burst;
  constexpr int Count = 40;
  for (int Id = 1000; Id < 1000 + Count; ++Id)
    Burst += TLspClient::Frame(
        TLspClient::RequestMessage(Id, QStringLiteral("textDocument/semanticTokens/full"), Params));
  // Cancels the last of the 40 requests, id 1039, which has the longest wait before its turn.
  Burst += TLspClient::Frame(QJsonObject{
      {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
      {QStringLiteral("method"), QStringLiteral("$/cancelRequest")},
      {QStringLiteral("params"), QJsonObject{{QStringLiteral("id"), 1000 + Count - 1}}}});
  Client.SendRaw(Burst);
  EXPECT_TRUE(Client.Response(1000).contains(QStringLiteral("result")));
  // Only the first and the last answer are examined. -32800 is the protocol's "request cancelled".
  EXPECT_EQ(Code(Client.Response(1000 + Count - 1)), -32800);
}

// The colouring engine's tokens as the protocol's types: (line, character, length, type).
TEST_F(LspProtocol, SemanticTokensFollowTheColouringEngine) {
  TLspClient Client;
  const QJsonObject Init = Client.Initialize();
  // The tokens name their type by an index into this list, which the server announces in
  // initialize. Reading the names from it keeps the test free of a fixed numbering.
  QStringList Types;
  for (const QJsonValue& T : Init[QStringLiteral("capabilities")][QStringLiteral(
           "semanticTokensProvider")][QStringLiteral("legend")][QStringLiteral("tokenTypes")]
                                 .toArray())
    Types << T.toString();
  const QString Uri = QStringLiteral("untitled:Grammar-1");
  Client.Open(Uri, QStringLiteral("yacc"),
              "%token NUM /* \xf0\x9f\x98\x80 */\n%%\ne : NUM '+' $1 ;\n");
  const QJsonArray Data = Client
                              .Result(QStringLiteral("textDocument/semanticTokens/full"),
                                      TLspClient::At(Uri, 0, 0))[QStringLiteral("data")]
                              .toArray();
  QStringList Tokens;
  int Line = 0, Character = 0;
  for (qsizetype I = 0; I + 4 < Data.size(); I += 5) {
    Character = Data[I].toInt() == 0 ? Character + Data[I + 1].toInt() : Data[I + 1].toInt();
    Line += Data[I].toInt();
    Tokens << QStringLiteral("%1:%2+%3 %4")
                  .arg(Line)
                  .arg(Character)
                  .arg(Data[I + 2].toInt())
                  .arg(Types[Data[I + 3].toInt()]);
  }
  // The comment has length 8, not 7, because the character outside the basic plane counts as two
  // UTF-16 units.
  EXPECT_EQ(Tokens,
            QStringList({"0:0+6 decorator", "0:7+3 variable", "0:11+8 comment", "1:0+2 decorator",
                         "2:0+1 variable", "2:2+1 operator", "2:4+3 variable", "2:8+3 string",
                         "2:12+2 macro", "2:15+1 operator"}));
  // A document that is no file is checked as well, in the private folder: "$1" outside an
  // action is no symbol.
  const QJsonArray Checked = Client.Diagnostics(Uri);
  ASSERT_EQ(Checked.size(), 1) << Text(Checked).toStdString();
  EXPECT_EQ(Checked[0][QStringLiteral("message")].toString(), "error in rule");
  // The range covers just the "$" at column 12, although the colouring above takes "$1" as one
  // token of length 2.
  EXPECT_EQ(Checked[0][QStringLiteral("range")].toObject(), Range(2, 12, 13));
}

// 10,000 changes in a burst: only the last text is checked.
TEST_F(LspProtocol, ABurstOfChangesChecksOnlyTheLast) {
  TLspClient Client;
  Client.Initialize();
  const QString Uri =
      TLspClient::Uri(Write(QStringLiteral("burst.y"), "%token NUM\n%%\ne : NUM ;\n"));
  Client.Open(Uri, QStringLiteral("yacc"), "%token NUM\n%%\ne : NUM ;\n");
  QByteArray Burst;
  constexpr int Changes = 10000;
  // The versions run from 2 to 10001. The first 9999 changes each insert a "+" at column 7, right
  // after "e : NUM", and the last one puts " ;" and two newlines there, pushing all of them down.
  for (int Version = 2; Version <= Changes + 1; ++Version) {
    // Each change types one more "+" after NUM: every text but the first is broken.
    Burst += TLspClient::Frame(QJsonObject{
        {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("method"), QStringLiteral("textDocument/didChange")},
        {QStringLiteral("params"),
         QJsonObject{
             {QStringLiteral("textDocument"),
              QJsonObject{{QStringLiteral("uri"), Uri}, {QStringLiteral("version"), Version}}},
             {QStringLiteral("contentChanges"),
              QJsonArray{QJsonObject{
                  {QStringLiteral("range"), Range(2, 7, 7)},
                  {QStringLiteral("text"), Version == Changes + 1 ? " ;\n\n" : "+"}}}}}}});
  }
  // Sent as one block, so that the next change is already there when the server has taken the one
  // before.
  Client.SendRaw(Burst);
  // The last text: "e : NUM ;", an empty line, then the "+"s and " ;", where the error is.
  const QJsonArray Last = Client.Diagnostics(Uri, Changes + 1);
  ASSERT_FALSE(Last.isEmpty());
  EXPECT_EQ(
      Last[0][QStringLiteral("range")][QStringLiteral("start")][QStringLiteral("line")].toInt(), 4)
      << Text(Last).toStdString();
  // Nothing but the last version (and perhaps the first, opened before the burst) was published.
  for (const QJsonObject& M : Client.Messages()) {
    // A message without a version reads as 0 and fails the check too, so nothing else may be left
    // over either.
    const int Version = M[QStringLiteral("params")][QStringLiteral("version")].toInt();
    EXPECT_TRUE(Version == 1) << Text(M).toStdString();
  }
  EXPECT_FALSE(
      Client.Result(QStringLiteral("textDocument/hover"), TLspClient::At(Uri, 2, 0)).isNull());
}

// A source deleted on disk while open, a pair deleted, bytes that are no UTF-8, an oversized
// message: answers or clear errors, and the server goes on.
TEST_F(LspProtocol, BadInput) {
  const QString Grammar = TLspClient::Uri(CopyGolden(QStringLiteral("calc.y")));
  CopyGolden(QStringLiteral("calclex.l"));
  TLspClient Client;
  Client.Initialize();
  Client.OpenFile(Work.filePath(QStringLiteral("calc.y")));
  // Asks the same question before and after the files are deleted, so the difference comes from
  // the disk alone.
  const auto HoverText = [&Client, &Grammar] {
    return Client
        .Result(
            QStringLiteral("textDocument/hover"),
            TLspClient::At(Grammar, 11, 15))[QStringLiteral("contents")][QStringLiteral("value")]
        .toString();
  };
  // Establishes that the scanner was found at first. Otherwise its absence later would prove
  // nothing.
  EXPECT_TRUE(HoverText().contains(QStringLiteral("calclex.l")));
  ASSERT_TRUE(QFile::remove(Work.filePath(QStringLiteral("calclex.l"))));
  ASSERT_TRUE(QFile::remove(Work.filePath(QStringLiteral("calc.y"))));
  // The list of changes is empty, so the notification names no file: the server has to look at the
  // disk again by itself.
  Client.Notify(QStringLiteral("workspace/didChangeWatchedFiles"),
                QJsonObject{{"changes", QJsonArray{}}});
  // The grammar is still open, so its text comes from the client and the deleted file makes no
  // difference to it. Only the pair's part goes.
  const QString Alone = HoverText();
  EXPECT_TRUE(Alone.startsWith(QStringLiteral("**token** `NUM`")));
  EXPECT_FALSE(Alone.contains(QStringLiteral("calclex.l")));
  // Checked again, without its scanner.
  Client.Diagnostics(Grammar);

  // A document whose bytes are not UTF-8 reads them as U+FFFD.
  const QString Latin = QStringLiteral("file:///nowhere/latin.y");
  // Written by hand, because a message made through QJsonDocument would always be valid UTF-8.
  // With one U+FFFD for each of the two bad bytes, "e" is at column 9 and the request at 10 is
  // just behind it.
  const QByteArray Body =
      "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":"
      "{\"uri\":\"file:///nowhere/latin.y\",\"languageId\":\"yacc\",\"version\":1,"
      "\"text\":\"%token A\\n%%\\n/* \xe9\xff */ e : A ;\\n\"}}}";
  // The length counts the bytes as sent, bad ones included.
  Client.SendRaw("Content-Length: " + QByteArray::number(Body.size()) + "\r\n\r\n" + Body);
  EXPECT_TRUE(
      Client
          .Result(QStringLiteral("textDocument/hover"),
                  TLspClient::At(Latin, 2, 10))[QStringLiteral("contents")][QStringLiteral("value")]
          .toString()
          .contains(QStringLiteral("`e`")));

  // A message over the limit is skipped with an error, read but not kept.
  const qsizetype Huge = 150 * 1024 * 1024;
  QByteArray Oversized = "Content-Length: " + QByteArray::number(Huge) + "\r\n\r\n";
  Oversized.append(Huge, ' ');
  // All of the announced 150 MB are sent. The server has to read past them, or the next message
  // would be looked for in the middle of the blanks.
  Client.SendRaw(Oversized);
  // Frees the block before the large document is built, so the test does not hold both.
  Oversized.clear();
  // The id is inside the part that was skipped, so the error carries null, as for a message that
  // cannot be read.
  const QJsonObject Skipped =
      Client.Wait([](const QJsonObject& M) { return M.value(QStringLiteral("id")).isNull(); });
  EXPECT_TRUE(Skipped[QStringLiteral("error")][QStringLiteral("message")].toString().contains(
      QStringLiteral("over the limit")));

  // A document of 50 MB: opened, answered.
  QByteArray Large = "%token A\n%%\ne : A ;\n%%\n";
  // The bulk stands after the second %%, so the grammar itself stays tiny while the whole text has
  // to be taken in and kept.
  while (Large.size() < 50 * 1024 * 1024)
    Large += "{ a Pascal comment in the code after the rules }\n";
  Client.Open(QStringLiteral("file:///nowhere/large.y"), QStringLiteral("yacc"), Large);
  // Column 7 of the first line is the A that "%token " declares.
  EXPECT_FALSE(Client
                   .Result(QStringLiteral("textDocument/hover"),
                           TLspClient::At(QStringLiteral("file:///nowhere/large.y"), 0, 7))
                   .isNull());
  // The same server has been through all the cases above, and it still ends in the regular way,
  // with status 0.
  EXPECT_EQ(Client.Call(QStringLiteral("shutdown")).value(QStringLiteral("result")), QJsonValue());
  Client.Notify(QStringLiteral("exit"));
  EXPECT_EQ(Client.ExitStatus(), 0);
}

}  // namespace
