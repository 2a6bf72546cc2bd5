%{
(* A small calculator: reads one expression from standard input and
   writes its value. Its scanner is calc.l, compiled under the name
   calclex.l so that the two generated files do not share a name. *)
program calc;

uses SysUtils, LexLib, YaccLib;
%}

%token <Integer> NUM
%type <Integer> expr
%left '+' '-'
%left '*' '/'
%right UMINUS

%%

input : expr            { WriteLn($1); }
      ;

expr  : expr '+' expr   { $$ := $1 + $3; }
      | expr '-' expr   { $$ := $1 - $3; }
      | expr '*' expr   { $$ := $1 * $3; }
      | expr '/' expr   { $$ := $1 div $3; }
      | '(' expr ')'    { $$ := $2; }
      | '-' expr %prec UMINUS { $$ := -$2; }
      | NUM             { $$ := $1; }
      ;

%%

{$I calclex.pas}

begin
  if yyparse <> 0 then Halt(1);
end.
