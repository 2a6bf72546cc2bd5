/*
 * Supplies the Help menu's two items: a dock with a fixed HTML reference, and a two-page
 * calculator example written into the editors. The constructor builds the dock once and ties the
 * menu items to ShowReference and PutExample. The scanner and grammar texts depend on each other
 * through token names, the value field and the included file's name, so a change to one usually
 * needs a change to the other.
 */
#include "HelpFeature.h"

#include <QDockWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTextBrowser>

#include "DCMemo.h"
#include "DocumentSlot.h"
#include "ZarnMain.h"

// Each string becomes one line of the page. Backslashes are doubled for C++ only: the page shows [
// \t\r] and \n, which the generator interprets itself. NUM, NEWLINE and yyInteger must match the
// %token lines of ExampleGrammarLines.
QStringList ExampleScannerLines() {
  // The order of the rules matters. The dot also matches a single digit or a blank, and of equally
  // long matches the earlier rule wins, so it has to stay last. The input 12+3 then gives NUM with
  // 12, the character '+', and NUM with 3; a blank is dropped instead of reaching the parser.
  return {
      "%{",
      "(* The scanner of the example calculator: numbers, the four operators,",
      "   parentheses and line ends; blanks are skipped. Save it as calclex.l",
      "   in the folder of calc.y, whose {$I calclex.pas} takes its unit. *)",
      "%}",
      "",
      "%%",
      "",
      "[0-9]+      begin",
      "              yylval.yyInteger := StrToInt(yytext);",
      "              return(NUM);",
      "            end;",
      "[ \\t\\r]     ;",
      "\\n          return(NEWLINE);",
      ".           returnc(yytext[1]);",
      "",
      "%%",
  };
}

// The scanner's include stands after the second %%, ahead of the main block, and its name
// calclex.pas follows from saving the Lex page as calclex.l. Renaming either breaks the pair.
QStringList ExampleGrammarLines() {
  // Later precedence lines bind tighter, so 2+3*4 gives 14 and 8-3-2, grouped from the left, gives
  // 3. UMINUS is a token the scanner does not return; it only lends its precedence, so that -2*3
  // is read as (-2)*3. Division is Pascal's div: 7/2 writes 3. For 7/0 the action writes its
  // message and carries on with 0, so the line still writes a value. The empty alternative of
  // input is what ends its recursion.
  return {
      "%{",
      "(* An example to start from: a calculator. Save this page as calc.y and",
      "   the Lex page as calclex.l in one folder, then Run (F9) and type",
      "   expressions into the Run panel's input, one a line: each line's value",
      "   is written; a line that is no expression says so and the next goes on. *)",
      "program calc;",
      "",
      "uses SysUtils, LexLib, YaccLib;",
      "%}",
      "",
      "%token <Integer> NUM",
      "%token NEWLINE",
      "%type <Integer> expr",
      "%left '+' '-'",
      "%left '*' '/'",
      "%right UMINUS",
      "",
      "%%",
      "",
      "input : /* empty */",
      "      | input line",
      "      ;",
      "",
      "line  : NEWLINE",
      "      | expr NEWLINE          { WriteLn($1); }",
      "      | error NEWLINE         { yyerrok; }",
      "      ;",
      "",
      "expr  : expr '+' expr        { $$ := $1 + $3; }",
      "      | expr '-' expr        { $$ := $1 - $3; }",
      "      | expr '*' expr        { $$ := $1 * $3; }",
      "      | expr '/' expr        { if $3 = 0 then",
      "                                 begin",
      "                                   WriteLn('division by zero');",
      "                                   $$ := 0;",
      "                                 end",
      "                               else",
      "                                 $$ := $1 div $3; }",
      "      | '(' expr ')'         { $$ := $2; }",
      "      | '-' expr %prec UMINUS { $$ := -$2; }",
      "      | NUM                  { $$ := $1; }",
      "      ;",
      "",
      "%%",
      "",
      "{$I calclex.pas}",
      "",
      "begin",
      "  yyparse;",
      "end.",
  };
}

QString LanguageReferenceHtml() {
  // A raw string, so quotes and backslashes stand as the reader sees them, but a closing
  // parenthesis directly followed by a double quote would end it early. Angle brackets of the
  // described languages must be written as &lt; and &gt;, or the browser would take <Integer> for
  // a tag. Inside the pre blocks the line breaks and indentation are displayed as typed. The
  // shortcuts and panel names at the end are plain text, to be updated by hand when those change.
  return QStringLiteral(R"(<h2>Scanners (Lex page, plex)</h2>
<p>A scanner has three sections, split by lines holding only <code>%%</code>:
<pre>definitions
%%
rules
%%
code</pre>
<h3>Definitions</h3>
<ul>
<li><code>NAME expression</code> at the start of a line names an expression; a rule uses it as
<code>{NAME}</code>. The generator puts the expression in place as written, so a definition that
is not a whole pattern (an unclosed <code>[</code> or <code>(</code>) breaks the rules that use
it.</li>
<li><code>%start S T</code> (also <code>%s</code>) declares start conditions; <code>%x</code>
exclusive ones, in which only rules marked with them match.</li>
<li><code>%{ ... %}</code> holds Pascal code copied to the unit (declarations, <code>uses</code>).
Indented lines are code too.</li>
</ul>
<h3>Rules</h3>
<p><code>pattern&nbsp;&nbsp;action</code>: the pattern starts at the line's first column and ends
at the first blank outside quotes and classes; the action is one Pascal statement (use
<code>begin ... end;</code> for several) or <code>|</code> for the next rule's action.</p>
<ul>
<li><code>x</code> the character; <code>"a+b"</code> the text as written; <code>\n \t \\ \.</code>
escapes; <code>.</code> any character but a line end.</li>
<li><code>[abc] [a-z] [^0-9]</code> classes; <code>r* r+ r?</code> repetition; <code>r{2,5}</code>
counts; <code>r|s</code> either; <code>(r)</code> grouping; <code>r/s</code> r when followed by
s; <code>^r</code> at a line's start, <code>r$</code> at its end; <code>&lt;S&gt;r</code> only in
start condition S.</li>
<li>The longest match wins; of equally long ones, the earlier rule.</li>
</ul>
<p>In an action: <code>yytext</code> the matched text, <code>yyleng</code> its length,
<code>return(TOKEN)</code> hands a token to the parser, <code>returnc(c)</code> a character,
<code>start(S)</code> enters a start condition (<code>start(0)</code> the initial one),
<code>yyless(n)</code>, <code>reject</code>, <code>echo</code>. <code>yylval</code> carries a
token's value, in the field the grammar's type tag names (<code>yylval.yyInteger</code> for
<code>&lt;Integer&gt;</code>).</p>
<p>The code section ends the unit. A scanner saved as <code>calclex.l</code> becomes
<code>calclex.pas</code>, which a grammar takes with <code>{$I calclex.pas}</code>.</p>

<h2>Grammars (Yacc page, pyacc)</h2>
<pre>declarations
%%
rules
%%
code</pre>
<h3>Declarations</h3>
<ul>
<li><code>%token NUM ID</code> tokens; <code>%token &lt;Integer&gt; NUM</code> with the type of
their value.</li>
<li><code>%left '+' '-'</code>, <code>%right '^'</code>, <code>%nonassoc '&lt;'</code>:
precedence and associativity; later lines bind tighter.</li>
<li><code>%type &lt;Integer&gt; expr</code> the type of a nonterminal's value;
<code>%start input</code> the start symbol (else the first rule's).</li>
<li><code>%{ ... %}</code> Pascal code before the parser: <code>program calc;</code>, <code>uses
SysUtils, LexLib, YaccLib;</code>, declarations.</li>
</ul>
<h3>Rules</h3>
<pre>expr : expr '+' expr   { $$ := $1 + $3; }
     | NUM             { $$ := $1; }
     ;</pre>
<ul>
<li>A left side, <code>:</code>, alternatives split by <code>|</code>, and <code>;</code>.
Symbols are tokens, nonterminals (names with rules) and quoted characters such as
<code>'+'</code>. An empty alternative derives nothing.</li>
<li>Actions are Pascal in braces: <code>$$</code> the value of the left side, <code>$1</code>,
<code>$2</code>, ... the values of the symbols before the action.</li>
<li><code>%prec UMINUS</code> gives an alternative the precedence of a token.</li>
<li><code>error</code> matches the input around a syntax error; <code>yyerrok</code> in its action
resumes normal reporting, <code>yyaccept</code> and <code>yyabort</code> end the parse.</li>
<li>Every nonterminal needs a rule, and the start symbol an alternative that ends its recursion
(<code>input : /* empty */ | input line ;</code>). A name neither declared as a token nor given a
rule is taken for a nonterminal without rules.</li>
</ul>
<h3>Conflicts</h3>
<p>Where the parser could both shift a token and reduce by a rule, pyacc shifts (a shift/reduce
conflict); between two rules it reduces by the earlier one (a reduce/reduce conflict).
Precedence declarations settle the first kind; the Conflicts panel shows each with an example
and advice.</p>
<h3>Code</h3>
<p>After the second <code>%%</code>: the rest of the program, usually <code>{$I
calclex.pas}</code> and a main block calling <code>yyparse</code>, which returns 0 when the input
was accepted.</p>
<h2>The workbench</h2>
<p>F9 builds the pages (generator, then the Free Pascal compiler) and runs the program with the
Run panel's input. F8 goes to the next message, errors first; F12 to a symbol's definition,
Shift+F12 lists its references, Alt+Left and Alt+Right go back and forward.</p>
)");
}

THelpFeature::THelpFeature(TFeatureHost& Owner) : TFeature(Owner) {
  QMenu* Help = &Host.Menu(TFeatureMenu::fmHelp);
  LanguageReference1 = AddMenuItem(Help, "LanguageReference1", "&Language Reference");
  ExampleCalculator1 = AddMenuItem(Help, "ExampleCalculator1", "&Example: a Calculator");

  // The dock is a child of the form and the browser a child of the dock, so Qt deletes them with
  // their parents and no destructor is needed for them.
  ReferencePanel = new QDockWidget(QStringLiteral("Language Reference"), &Form);
  // Qt identifies docks by object name when it saves and restores a window layout, so this name
  // should stay stable.
  ReferencePanel->setObjectName(QStringLiteral("ReferencePanel"));
  ReferenceText = new QTextBrowser(ReferencePanel);
  ReferenceText->setObjectName(QStringLiteral("ReferenceText"));
  ReferenceText->setReadOnly(true);
  // A click on a link would otherwise replace the reference with the link's target.
  ReferenceText->setOpenLinks(false);
  ReferenceText->setHtml(LanguageReferenceHtml());
  ReferencePanel->setWidget(ReferenceText);
  Host.AddDock(ReferencePanel, Qt::RightDockWidgetArea);

  On(LanguageReference1, [this] { ShowReference(); });
  // The menu ignores the result; a cancelled prompt simply ends the action.
  On(ExampleCalculator1, [this] { PutExample(); });
}

void THelpFeature::ShowReference() {
  ReferencePanel->show();
  // When docks are tabbed together, a visible one can still lie behind another, so showing alone
  // is not enough.
  ReferencePanel->raise();
  ReferenceText->setFocus(Qt::OtherFocusReason);
}

// Works page by page, Lex first. A cancel at the first prompt changes nothing, while one at the
// second leaves the scanner already in place on the Lex page.
bool THelpFeature::PutExample() {
  const std::pair<TDocumentSlot*, QStringList> Pages[] = {{&Form.LexSlot, ExampleScannerLines()},
                                                          {&Form.YaccSlot, ExampleGrammarLines()}};
  for (const auto& [Slot, Lines] : Pages) {
    // The designed New: its save prompt first; a cancel leaves the page as it was.
    Slot->New();
    // The outcome of New is read from the slot's state: only an untitled, unmodified, empty page
    // may be filled. If the user cancels with a named file open, the name is still there and the
    // text is left untouched. The line count is tested before the text, so a longer document is
    // not fetched just to see that it is not empty.
    if (!Slot->FileName().isEmpty() || Slot->Modified() || Slot->Memo->lines() > 1 ||
        !Slot->Memo->text().isEmpty())
      return false;
    Slot->Memo->SetLines(Lines);
    // The example is in no file yet; marked as modified, it gets a save prompt before a later New
    // discards it.
    Slot->SetModified(true);
  }
  // Reached only when both pages were filled, so a cancel does not switch the page from here.
  Form.PageControl1->setCurrentWidget(Form.YaccSlot.Page);
  Form.YaccSlot.Memo->setFocus(Qt::OtherFocusReason);
  return true;
}
