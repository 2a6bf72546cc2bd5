%{
(* Lines of sums; a line in error is skipped up to its end through the error token. *)
program recover;

uses LexLib, YaccLib;
%}

%%

lines : /* empty */
      | lines line
      ;

line  : expr '\n'
      | error '\n'
      ;

expr  : expr '+' term
      | term
      ;

term  : 'x'
      | '(' expr ')'
      ;

%%

{$I chars.pas}

begin
  yyparse;
end.
