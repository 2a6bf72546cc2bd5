%{
(* Actions in the middle of rules and empty rules. *)
program midrule;

uses LexLib, YaccLib;

var Count : Integer;
%}

%%

s     : items
      ;

items : /* empty */
      | items item
      ;

item  : 'a' { Inc(Count); } 'b' opt
      | 'c'
      ;

opt   : /* empty */
      | 'd'
      ;

%%

{$I chars.pas}

begin
  Count := 0;
  yyparse;
end.
