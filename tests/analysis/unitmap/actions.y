%{ program actions; (*@g1*)
uses SysUtils, LexLib, YaccLib;
var count : Integer;   (*@g2*) %}
%token <Integer> NUM
%token ID
%type <Integer> e
%{
  procedure second; (*@g3*)
  begin
  end;
%}
%left '+'
%%
%{
  var loc : Integer; (*@l1*)
%}
list : /* empty */
     | list item   { inc(count); (*@a1*)
                     WriteLn('item ', count); (*@a2*) }
     ;
item : e           { WriteLn($1); (*@a3*) }
     | ID
       {
         WriteLn('id'); (*@a4*)

         WriteLn('done'); (*@a5*)
       }
     | '(' { WriteLn('mid'); (*@a6*) } list ')' { WriteLn('after'); (*@a7*) }
     | '{' ID '}' { WriteLn('brace }'); (*@a8*) }
     | /* { not an action } */ ID ID { (*@a9*) }
     | NUM {a; (*@?q1*)} {b; (*@?q2*)} NUM
     |     { WriteLn('empty') (*@a10*) }
     | error
     ;
e    : e '+' e     { $$ := $1 + $3; (*@a11*) }
     | NUM %prec '+' { $$ := $1;
                       (*@a12*) }
     | NUM         { $$ := $1; }
     ;
%%
(*@t1*)
function yylex : Integer;
begin
  yylex := 0; (*@t2*)
end;

begin
  yyparse; (*@t3*)
end.
