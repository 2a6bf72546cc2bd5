/* A calculator with variables: the grammar of a scanner/grammar pair (its scanner is
   calclex.l, included below as the unit plex makes of it). */
%{
program calc;

uses SysUtils, LexLib, YaccLib;

var
  Vars : array ['a'..'z'] of Real;
%}

%token <Real> NUM
%token <Char> LETTER
%token LET PRINT
%token ILLEGAL          /* returned by the scanner for any other character */
%type <Real> expr term factor

%left '+' '-'
%left '*' '/'
%right UMINUS

%start program_

%%

program_ : /* empty */
         | program_ statement '\n'
         | program_ error '\n'     { yyerrok; }
         ;

statement : LET LETTER '=' expr       { Vars[$2] := $4; }
          | PRINT expr             { WriteLn($2:0:4); }
          ;

expr : expr '+' term               { $$ := $1 + $3; }
     | expr '-' term               { $$ := $1 - $3; }
     | term                        { $$ := $1; }
     ;

term : term '*' factor             { $$ := $1 * $3; }
     | term '/' factor
         { if $3 = 0 then
             begin
               yyerror('division by zero');
               $$ := 0;
             end
           else
             $$ := $1 / $3; }
     | factor                      { $$ := $1; }
     ;

factor : NUM                       { $$ := $1; }
       | LETTER                       { $$ := Vars[$1]; }
       | '(' expr ')'              { $$ := $2; }
       | '-' factor %prec UMINUS   { $$ := -$2; }
       ;

%%

{$I calclex.pas}

begin
  if yyparse <> 0 then Halt(1);
end.
